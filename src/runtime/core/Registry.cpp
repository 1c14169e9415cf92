// The registry of component types: built lazily so static registration order is irrelevant.
#include "platform/Registry.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/Log.h"

namespace platform {

namespace {
// A registered type whose fields and operations are filled in on first lookup. The info lives on
// the heap, so pointers to it stay valid as the map changes.
struct Pending {
    std::unique_ptr<TypeInfo> info;
    void (*describe)(TypeBuilder&);
    bool described = false;
};

std::map<std::string, Pending, std::less<>>& types() {
    // A function-local static is built on first use, so registrations running during static
    // initialization find it ready. The transparent comparison lets findType search by string_view
    // without building a string.
    static std::map<std::string, Pending, std::less<>> t;
    return t;
}

TypeInfo* ensureDescribed(Pending& p) {
    if (!p.described) {
        // Set before the callback runs, so a describe function that looks up its own type gets the
        // info as filled so far instead of recursing.
        p.described = true;
        TypeBuilder b(p.info->fields, &p.info->ops, &p.info->aliases);
        p.describe(b);
    }
    return p.info.get();
}
}  // namespace

void detail::registerType(std::unique_ptr<TypeInfo> info, void (*describe)(TypeBuilder&)) {
    // A copy, because info is moved into the map below while the name serves as its key.
    std::string name = info->name;
    // Two types under one name would make scenes ambiguous: the first one stays.
    if (types().count(name)) {
        std::fprintf(stderr, "sidelane: component type %s registered twice; keeping the first\n",
                     name.c_str());
        return;
    }
    types()[name] = Pending{std::move(info), describe, false};
}

const TypeInfo* findType(std::string_view name) {
    auto it = types().find(name);
    if (it == types().end()) return nullptr;
    return ensureDescribed(it->second);
}

std::vector<const TypeInfo*> allTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, p] : types()) out.push_back(ensureDescribed(p));
    return out;
}

namespace {
const FieldInfo* findIn(const std::vector<FieldInfo>& fields,
                        const std::vector<FieldAlias>& aliases, std::string_view n) {
    // Current names win over aliases, so an old name reused for a new field finds the new field.
    // With an alias from "pace" to "speed", looking up "pace" returns the "speed" field.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    for (const auto& a : aliases)
        if (a.oldName == n)
            for (const auto& f : fields)
                if (f.name == a.newName) return &f;
    return nullptr;
}
}  // namespace

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    return findIn(fields, aliases, n);
}

const OpInfo* TypeInfo::findOp(Name n) const {
    // Comparing hashes first rejects most entries cheaply; the text comparison then settles two
    // names that share a hash.
    for (const auto& o : ops)
        if (o.id.hash() == n.hash() && o.name == n.text()) return &o;
    return nullptr;
}

const FieldInfo* RecordInfo::find(std::string_view n) const {
    return findIn(fields, aliases, n);
}

namespace {
std::vector<FieldInfo>& statics() {
    static std::vector<FieldInfo> s;
    return s;
}
}  // namespace

void detail::registerStatic(FieldInfo info) {
    // Growing the vector may move its elements, so a pointer to one must not be kept across a
    // later registration.
    statics().push_back(std::move(info));
}
const std::vector<FieldInfo>& registeredStatics() {
    return statics();
}

int callOperation(GameObject& target, Name op, const OpArg& arg) {
    // Counts the components that had the operation; 0 tells the caller that nobody answered. The
    // size is read again each round, so components appended by an operation are visited too.
    int n = 0;
    const auto& comps = target.components();
    // Index loop: an operation may add components to the object.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!c->alive()) continue;
        if (const OpInfo* o = c->type().findOp(op)) {
            o->invoke(*c, arg);
            ++n;
        }
    }
    return n;
}

TypeBuilder& TypeBuilder::op(std::string_view name,
                             std::function<void(Component&, const OpArg&)> fn, ArgKind arg) {
    // A builder made without an operation list collects no operations, so the call is skipped.
    if (!ops_) return *this;
    // A derived type may register an operation its base registered: the later one wins.
    Name id = Name::intern(name);
    for (auto& o : *ops_)
        if (o.name == name) {
            // Replacing in place keeps the entry's position. The argument list and its function
            // are cleared as well, or a base's multi-argument form would survive beside the new
            // one.
            o.invoke = std::move(fn);
            o.arg = arg;
            o.args.clear();
            o.invokeArgs = nullptr;
            return *this;
        }
    ops_->push_back(OpInfo{std::string(name), id, arg, std::move(fn), {}, nullptr});
    return *this;
}

TypeBuilder& TypeBuilder::opArgs(std::string_view name, std::vector<ArgKind> kinds,
                                 std::function<void(Component&, const OpArg*)> fn) {
    if (!ops_) return *this;
    // op goes first because it creates or resets the entry and clears args and invokeArgs, which
    // the loop below then fills. The lambda owns a copy of the name, since the view may not
    // outlive this call.
    op(
        name,
        [n = std::string(name), count = kinds.size()](Component& c, const OpArg&) {
            logWarning(
                format("operation \"{0}\" of {1} takes {2} arguments; a single one cannot "
                       "call it",
                       n, c.type().name, static_cast<int>(count)));
        },
        ArgKind::None);
    for (auto& o : *ops_)
        if (o.name == name) {
            o.args = std::move(kinds);
            o.invokeArgs = std::move(fn);
        }
    return *this;
}

}  // namespace platform
