// Scene files: validation, building, references, templates, loads and overrides.
#include "runtime/scene/SceneManager.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "runtime/core/Assets.h"
#include "runtime/core/JsonArena.h"
#include "runtime/core/JsonFile.h"
#include "runtime/core/ObjectAccess.h"
#include "runtime/core/World.h"
#include "runtime/scene/FieldValue.h"

namespace runtime {

using nlohmann::json;
using platform::Component;
using platform::FieldInfo;
using platform::GameObject;
using platform::TypeInfo;

namespace {

// A scene, template or build list from disk; the error names the file as given.
std::string readFile(const std::string& path, std::string& error) {
    // An empty file gives empty text and no error, so callers test the error and not the text.
    auto text = readWholeFile(path);
    if (!text) {
        error = jsonError(path, "", "a readable file");
        return {};
    }
    return std::move(*text);
}

// The root's "version", in the words JsonFile::checkVersion uses.
std::string versionError(JsonView root, const std::string& file, int newest) {
    const JsonView v = root.find("version");
    if (!v.valid() || !v.is_number_integer())
        return jsonError(file, "/version", "the format version, a whole number");
    // Positive numbers parse as unsigned; one beyond a long long is newer than anything.
    const bool huge = v.is_number_unsigned() && v.unsignedInteger() > INT32_MAX;
    // A version of 5000000000 is taken as INT32_MAX and reported as too new; -1 keeps its value
    // and fails the lower bound below.
    const long long n = huge ? INT32_MAX : v.integer();
    if (n > newest)
        return jsonError(file, "/version",
                         "version " + std::to_string(newest) +
                             " or older (a newer format than this build reads)");
    if (n < 1) return jsonError(file, "/version", "a version from 1 to " + std::to_string(newest));
    return {};
}

// Every pass over a scene walks its hierarchy by recursion; this one does not, and runs
// first, so no later pass goes deeper than the limit however the file nests.
std::string checkNesting(JsonView doc, const std::string& file) {
    // One object met on the walk. The parent index lets the error pointer be rebuilt when it is
    // needed, instead of carrying text for each object.
    struct Visit {
        JsonView object;
        int depth;
        std::size_t parent;  // index in `seen`, or npos for a root
        std::size_t index;
        const char* list;
    };
    std::vector<Visit> seen;
    std::vector<std::size_t> todo;
    const auto push = [&](JsonView list, const char* name, int depth, std::size_t parent) {
        // Pushed last to first, so that the stack hands the objects of a list back in their own
        // order. The test comes before the decrement, so an empty list pushes nothing.
        for (std::size_t i = list.size(); i-- > 0;) {
            seen.push_back({list[i], depth, parent, i, name});
            todo.push_back(seen.size() - 1);
        }
    };
    if (doc.is_object()) {
        for (const char* key : {"objects", "templates"})
            if (const JsonView l = doc.find(key); l.valid() && l.is_array())
                push(l, key, 1, std::string::npos);
        // A template file holds a single "object" instead of lists; importInto passes such files
        // through this function too.
        if (const JsonView o = doc.find("object"); o.valid() && o.is_object()) {
            seen.push_back({o, 1, std::string::npos, 0, "object"});
            todo.push_back(0);
        }
    }
    while (!todo.empty()) {
        const std::size_t at = todo.back();
        todo.pop_back();
        // A copy, not a reference: the push below adds to `seen`, which may move its elements.
        const Visit v = seen[at];
        if (v.depth > kMaxSceneDepth) {
            std::string ptr;
            // Climbs from the object that is too deep to its root, putting each step in front of
            // the text so far. Child 0 of the third object gives "/children/0" first and then
            // "/objects/2/children/0". The single "object" of a template has no index.
            for (std::size_t k = at; k != std::string::npos; k = seen[k].parent) {
                const Visit& s = seen[k];
                ptr.insert(
                    0, std::string("/") + s.list +
                           (std::string_view(s.list) == "object" ? ""
                                                                 : "/" + std::to_string(s.index)));
            }
            return jsonError(file, ptr,
                             "objects nested at most " + std::to_string(kMaxSceneDepth) + " deep");
        }
        if (const JsonView kids = v.object.find("children"); kids.valid() && kids.is_array())
            push(kids, "children", v.depth + 1, at);
    }
    return {};
}

// A component instance kept only to answer "does this type fit that reference".
const Component* prototypeOf(const TypeInfo& t) {
    // Each type's instance is made at the first question about it and kept until the program ends.
    // It comes straight from create() and is not attached to any game object.
    static std::map<const TypeInfo*, std::unique_ptr<Component>> protos;
    auto& slot = protos[&t];
    if (!slot) slot.reset(t.create());
    return slot.get();
}

// The position is the layer number: "Water" is 4 and "UI" is 5. An empty entry is a layer without
// a name, which layerOf does not find.
const std::array<const char*, 8> kDefaultLayers = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};

bool oneOf(std::string_view k, std::initializer_list<std::string_view> keys) {
    for (std::string_view x : keys)
        if (k == x) return true;
    return false;
}

// Two passes over the same document: the first checks everything (nothing is created, the
// current scene is untouched), the second builds. Neither copies a key or a value it does
// not keep; error pointers are made only for the error.
class Builder : ViewRefResolver {
  public:
    // The world and the overrides are held by reference and must outlive the builder; the file
    // name is copied and serves the error messages.
    Builder(World& w, const std::string& file, const std::vector<FieldOverride>& overrides)
        : world_(w), file_(file), overrides_(overrides) {}

    // Returns the first error found, or empty. build relies on this pass having succeeded on the
    // same document: it follows look-ups without testing them again.
    std::string check(JsonView doc) {
        if (!doc.is_object()) return fail(JsonPath::root(""), "expected a scene object");
        // Comes before the key check, so that a file in a newer format is reported as such and not
        // for a key that is unknown here.
        if (std::string e = versionError(doc, file_, kSceneVersion); !e.empty()) return e;
        const JsonPath top = JsonPath::root("");
        for (std::size_t i = 0; i < doc.size(); ++i)
            if (!oneOf(doc.keyAt(i), {"version", "name", "layers", "objects", "templates"}))
                return fail(top / doc.keyAt(i), "unexpected key");
        if (const JsonView n = doc.find("name"); n.valid() && !n.is_string())
            return fail(top / "name", "expected a string");
        if (const JsonView l = doc.find("layers"); l.valid()) {
            if (!l.is_array() || l.size() > 32)
                return fail(top / "layers", "expected a list of at most 32 layer names");
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!l[i].is_string()) return fail(top / "layers" / i, "expected a layer name");
        }
        for (const char* key : {"objects", "templates"})
            if (const JsonView l = doc.find(key); l.valid() && !l.is_array())
                return fail(top / key, "expected a list of objects");
        // Ids first, so references may point forwards.
        std::size_t count = 0;
        for (const char* key : {"objects", "templates"})
            if (const JsonView l = doc.find(key); l.valid()) count += l.size();
        // Counts top-level objects only, so it is a starting size; ids of children can still make
        // the map grow.
        ids_.reserve(count);
        for (const char* key : {"objects", "templates"}) {
            const JsonView list = doc.find(key);
            if (!list.valid()) continue;
            const JsonPath at = top / key;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (std::string e = collectIds(list[i], at / i); !e.empty()) return e;
        }
        for (const char* key : {"objects", "templates"}) {
            const JsonView list = doc.find(key);
            if (!list.valid()) continue;
            const JsonPath at = top / key;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (std::string e = checkObject(list[i], at / i); !e.empty()) return e;
        }
        // Overrides are checked along with the file, so that a wrong one stops the load while the
        // current scene is still in place.
        for (const auto& o : overrides_) {
            const TypeInfo* t = platform::findType(o.type);
            if (!t) return "--set " + o.type + "." + o.field + ": no component type " + o.type;
            const FieldInfo* f = t->findField(o.field);
            if (!f)
                return "--set " + o.type + "." + o.field + ": " + o.type + " has no field " +
                       o.field;
            // With an empty pointer the error starts with ": ", so it can be added straight after
            // the value: "--set Type.field=abc: expected a number". No resolver is given, so null
            // is the one reference value an override can set.
            std::string e = readField(*f, overrideValue(o), nullptr, "", nullptr);
            if (!e.empty()) return "--set " + o.type + "." + o.field + "=" + o.value + e;
        }
        return {};
    }

    // Builds every object, resolves references, applies overrides; hooks run later.
    void build(JsonView doc, std::vector<GameObject*>& roots) {
        building_ = true;
        for (const char* key : {"objects", "templates"}) {
            const JsonView list = doc.find(key);
            if (!list.valid()) continue;
            // The first letter tells "templates" from "objects". The flag goes to createObject for
            // each object of the tree, not just its root.
            const bool tmpl = key[0] == 't';
            for (std::size_t i = 0; i < list.size(); ++i)
                roots.push_back(buildObject(list[i], nullptr, tmpl));
        }
        // Every target exists now: one look-up per reference.
        for (const Fixup& fix : fixups_) link(fix.value, *fix.field, fix.dst);
        // Applied after the file's fields and references, so overrides win over both. Each one
        // goes to every component built with exactly that type, and to none if the scene has no
        // such component, which is not an error.
        for (const auto& o : overrides_) {
            const TypeInfo* t = platform::findType(o.type);
            // t and f are not tested, because check has already found both.
            const FieldInfo* f = t->findField(o.field);
            json v = overrideValue(o);
            for (Component* c : built_)
                if (&c->type() == t) readField(*f, v, f->address(c), "", nullptr);
        }
    }

    // The objects built, by id.
    template <class F>
    void eachId(F&& f) const {
        for (const auto& [id, entry] : ids_) f(id, entry.built);
    }

  private:
    // A reference met while building, kept until its target exists. dst points into the component
    // that holds the field, possibly at an element of a list in it, so that memory must not move
    // before link has run.
    struct Fixup {
        JsonView value;
        const FieldInfo* field;
        platform::RefBase* dst;
    };
    // What is known about an id: its JSON, which checkRef inspects while no object exists yet, and
    // the object made from it, which buildObject fills in and link uses.
    struct IdEntry {
        JsonView object;
        GameObject* built = nullptr;
    };

    // Parses without exceptions: 3 becomes a number and [1, 2, 3] a list, while fast is not JSON
    // and becomes the string "fast". A string field that should hold 3 therefore needs the quotes
    // in the value: "3".
    static json overrideValue(const FieldOverride& o) {
        json v = json::parse(o.value, nullptr, false);
        if (v.is_discarded()) v = o.value;  // a bare word is a string
        return v;
    }

    // The root's empty pointer is shown as "/", so an error about the whole document still has a
    // place in it.
    std::string fail(const JsonPath& ptr, const std::string& what) const {
        std::string p = ptr.str();
        return file_ + ": " + (p.empty() ? "/" : p) + ": " + what;
    }
    // For errors from readField, which already begin with their pointer; adding one here would
    // give it twice.
    std::string failRaw(const std::string& e) const { return file_ + ": " + e; }

    // Walks the whole tree before anything else is checked, recording ids and proving that each
    // entry is an object and each "children" a list. checkObject relies on that proof. An id is
    // optional.
    std::string collectIds(JsonView o, const JsonPath& ptr) {
        if (!o.is_object()) return fail(ptr, "expected an object");
        if (const JsonView id = o.find("id"); id.valid()) {
            if (!id.is_string() || id.str().empty())
                return fail(ptr / "id", "expected a non-empty id string");
            // emplace keeps the first entry and reports the second. Objects, templates and
            // imported trees share one map, so an id must be unique across all of them.
            if (!ids_.emplace(id.str(), IdEntry{o, nullptr}).second)
                return fail(ptr / "id", "duplicate id \"" + std::string(id.str()) + "\"");
        }
        if (const JsonView kids = o.find("children"); kids.valid()) {
            if (!kids.is_array()) return fail(ptr / "children", "expected a list of objects");
            const JsonPath at = ptr / "children";
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (std::string e = collectIds(kids[i], at / i); !e.empty()) return e;
        }
        return {};
    }

    // Uses the same readers as buildObject, so a value that passes here is read the same way
    // there. The values read are thrown away.
    std::string checkTransform(JsonView t, const JsonPath& at) {
        if (!t.is_object()) return fail(at, "expected an object");
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string_view k = t.keyAt(i);
            const JsonView v = t.valueAt(i);
            platform::Vec3 v3;
            platform::Quat q;
            if (k == "position") {
                if (!readVec3(v, v3)) return fail(at / k, "expected [x, y, z]");
            } else if (k == "rotation") {
                if (!readRotation(v, q))
                    return fail(at / k,
                                "expected [x, y, z] degrees, [x, y, z, w] or {yaw, pitch, roll}");
            } else if (k == "scale") {
                float one;
                // A single number is a uniform scale: 2 stands for [2, 2, 2].
                if (!(toFloat(v, one) || readVec3(v, v3)))
                    return fail(at / k, "expected [x, y, z] or a number");
            } else {
                return fail(at / k, "unexpected key");
            }
        }
        return {};
    }

    std::string checkComponent(JsonView c, const JsonPath& cp) {
        if (!c.is_object()) return fail(cp, "expected an object");
        for (std::size_t i = 0; i < c.size(); ++i)
            if (!oneOf(c.keyAt(i), {"type", "enabled", "fields"}))
                return fail(cp / c.keyAt(i), "unexpected key");
        const JsonView type = c.find("type");
        if (!type.valid() || !type.is_string())
            return fail(cp / "type", "expected a component type name");
        const TypeInfo* t = platform::findType(type.str());
        if (!t)
            return fail(cp / "type", "unknown component type \"" + std::string(type.str()) + "\"");
        if (const JsonView en = c.find("enabled"); en.valid() && !en.is_boolean())
            return fail(cp / "enabled", "expected true or false");
        const JsonView fs = c.find("fields");
        if (!fs.valid()) return {};
        const JsonPath fp = cp / "fields";
        if (!fs.is_object()) return fail(fp, "expected an object");
        // Unlike readFieldsT, this finds fields through the component type, but it keeps the same
        // rule on old names.
        for (std::size_t i = 0; i < fs.size(); ++i) {
            const std::string_view k = fs.keyAt(i);
            const FieldInfo* f = t->findField(k);
            if (!f) return fail(fp / k, t->name + " has no field \"" + std::string(k) + "\"");
            // Both names would write the same field, and the order of the members would decide
            // which value stays.
            if (f->name != k && fs.contains(f->name))
                return fail(fp / k, "the old name of " + f->name + ", which is also given");
            // Makes resolve check the target instead of queueing it. The null destination below
            // keeps readField from writing anything.
            checking_ = true;
            std::string e = readField(*f, fs.valueAt(i), nullptr, fp / k, this);
            if (!e.empty()) return failRaw(e);
        }
        return {};
    }

    // Checks one object and then its children, in the order keys, plain values, transform,
    // components, children. References may point at objects this pass has not reached, as their
    // ids are already collected.
    std::string checkObject(JsonView o, const JsonPath& ptr) {
        for (std::size_t i = 0; i < o.size(); ++i)
            if (!oneOf(o.keyAt(i), {"id", "name", "tag", "layer", "active", "transform", "children",
                                    "components"}))
                return fail(ptr / o.keyAt(i), "unexpected key");
        if (const JsonView n = o.find("name"); n.valid() && !n.is_string())
            return fail(ptr / "name", "expected a string");
        if (const JsonView n = o.find("tag"); n.valid() && !n.is_string())
            return fail(ptr / "tag", "expected a string");
        if (const JsonView a = o.find("active"); a.valid() && !a.is_boolean())
            return fail(ptr / "active", "expected true or false");
        if (const JsonView l = o.find("layer"); l.valid()) {
            if (l.is_number_integer()) {
                // Read as the JSON library's get<int>() reads it.
                const int n = static_cast<int>(l.integer());
                if (n < 0 || n > 31) return fail(ptr / "layer", "expected a layer 0..31");
            } else if (l.is_string()) {
                // replaceWith has already put this scene's layer names in place, so the name is
                // looked up among the new ones and not those of the scene still running.
                if (world_.scenes().layerOf(l.str()) < 0)
                    return fail(ptr / "layer", "unknown layer \"" + std::string(l.str()) + "\"");
            } else {
                return fail(ptr / "layer", "expected a layer name or number");
            }
        }
        if (const JsonView t = o.find("transform"); t.valid())
            if (std::string e = checkTransform(t, ptr / "transform"); !e.empty()) return e;
        if (const JsonView cs = o.find("components"); cs.valid()) {
            const JsonPath at = ptr / "components";
            if (!cs.is_array()) return fail(at, "expected a list of components");
            for (std::size_t i = 0; i < cs.size(); ++i)
                if (std::string e = checkComponent(cs[i], at / i); !e.empty()) return e;
        }
        if (const JsonView kids = o.find("children"); kids.valid()) {
            const JsonPath at = ptr / "children";
            // Recursion is bounded, since checkNesting has passed the document after imports were
            // expanded.
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (std::string e = checkObject(kids[i], at / i); !e.empty()) return e;
        }
        return {};
    }

    // Checking, a reference's target must exist and fit; building, it is kept for link().
    std::string resolve(JsonView v, const FieldInfo& f, platform::RefBase* dst) override {
        if (!checking_) {
            // Targets may not exist yet: resolve once every object is built.
            fixups_.push_back(Fixup{v, &f, dst});
            return {};
        }
        return checkRef(v, f);
    }

    // Decides from the JSON alone, as no object exists yet: it goes through the components the
    // target lists and asks a prototype of each type whether it fits. link follows the same rules
    // on the built objects, so a change to one belongs in the other.
    std::string checkRef(JsonView v, const FieldInfo& f) {
        const std::string_view id = v["ref"].str();
        const auto it = ids_.find(id);
        if (it == ids_.end()) return "no object with id \"" + std::string(id) + "\"";
        const JsonView component = v.find("component");
        if (f.kind == platform::FieldKind::ObjectRef) {
            if (component.valid()) return "an object reference names no component";
            return {};
        }
        const JsonView target = it->second.object;
        const std::string_view want = component.valid() ? component.str() : std::string_view();
        // Handled apart because a transform is not listed under "components" in the file.
        if (want == "Transform") {
            if (f.accepts && !f.accepts(prototypeOf(*platform::findType("Transform"))))
                return "a Transform does not fit this reference";
            return {};
        }
        // The target may come later in the file and not be checked yet, so its shape is tested
        // again here. Malformed entries and unknown types are passed over; they get their own
        // error when their turn comes.
        if (const JsonView cs = target.find("components"); cs.valid() && cs.is_array())
            for (std::size_t i = 0; i < cs.size(); ++i) {
                const JsonView c = cs[i];
                if (!c.is_object()) continue;
                const JsonView type = c.find("type");
                if (!type.valid() || !type.is_string()) continue;
                const TypeInfo* t = platform::findType(type.str());
                if (!t || (!want.empty() && t->name != want)) continue;
                // One component that fits is enough. A field without an accepts function takes any
                // component that has the wanted name, or any at all if no name is given.
                if (!f.accepts || f.accepts(prototypeOf(*t))) return {};
            }
        // Any object has a transform.
        if (want.empty() && f.accepts && f.accepts(prototypeOf(*platform::findType("Transform"))))
            return {};
        // Names the component the reference asked for, else the type the field declares, else a
        // general phrase.
        return "object \"" + std::string(id) + "\" has no component " +
               (want.empty()
                    ? (f.refType.empty() ? std::string("of the referenced type") : f.refType)
                    : std::string(want));
    }

    // Sets one queued reference. Without a component name, the first component of the target that
    // the field accepts is taken, so the order of components decides between several that fit.
    void link(JsonView v, const FieldInfo& f, platform::RefBase* dst) {
        if (!dst) return;
        const auto it = ids_.find(v["ref"].str());
        if (it == ids_.end() || !it->second.built) return;  // checked in the first pass
        GameObject* go = it->second.built;
        if (f.kind == platform::FieldKind::ObjectRef) {
            dst->set(go);
            return;
        }
        const JsonView component = v.find("component");
        const std::string_view want = component.valid() ? component.str() : std::string_view();
        for (Component* c : go->components()) {
            if (!want.empty() && c->type().name != want) continue;
            if (!f.accepts || f.accepts(c)) {
                dst->set(c);
                return;
            }
        }
    }

    // Builds one object, then its components, then its children, and returns it without waking it.
    // Its tests cover optional keys; wrong types and unknown names were ruled out by check.
    GameObject* buildObject(JsonView o, platform::Transform* parent, bool tmpl) {
        const JsonView id = o.find("id");
        const JsonView name = o.find("name");
        // The name falls back to the id and then to "Object", so {"id": "rig"} without a name is
        // called "rig".
        GameObject* go = world_.createObject(std::string(name.valid() ? name.str()
                                                         : id.valid() ? id.str()
                                                                      : "Object"),
                                             parent, tmpl);
        // The entry exists because collectIds added each id in the first pass. Setting it here is
        // what lets link find the object.
        if (id.valid()) ids_.find(id.str())->second.built = go;
        if (const JsonView tag = o.find("tag"); tag.valid()) go->setTag(std::string(tag.str()));
        if (const JsonView l = o.find("layer"); l.valid())
            go->setLayer(l.is_number_integer() ? static_cast<int>(l.integer())
                                               : world_.scenes().layerOf(l.str()));
        // An absent "active" and an explicit true both leave the object as createObject made it.
        if (const JsonView a = o.find("active"); a.valid() && !a.boolean()) {
            platform::ObjectAccess::setActiveSelf(*go, false);
            platform::ObjectAccess::setActiveInHierarchy(*go, false);
        }
        if (const JsonView t = o.find("transform"); t.valid()) {
            platform::Transform& tr = go->transform();
            platform::Vec3 v3;
            platform::Quat q;
            if (const JsonView p = t.find("position"); p.valid() && readVec3(p, v3))
                tr.setLocalPosition(v3);
            if (const JsonView r = t.find("rotation"); r.valid() && readRotation(r, q))
                tr.setLocalRotation(q);
            if (const JsonView s = t.find("scale"); s.valid()) {
                float one;
                // The number is tried first, so 2 becomes (2, 2, 2); anything else is read as [x,
                // y, z].
                if (toFloat(s, one)) {
                    tr.setLocalScale({one, one, one});
                } else if (readVec3(s, v3)) {
                    tr.setLocalScale(v3);
                }
            }
        }
        if (const JsonView cs = o.find("components"); cs.valid()) {
            // From here on resolve queues references instead of checking them, as a target may not
            // be built yet.
            checking_ = false;
            // An empty pointer is enough: check has already read these values and reported errors
            // with their full place, and the result of readField is not looked at below.
            const JsonPath none = JsonPath::root("");
            for (std::size_t i = 0; i < cs.size(); ++i) {
                const JsonView c = cs[i];
                const TypeInfo* t = platform::findType(c["type"].str());
                Component* comp = world_.addComponent(*go, *t, false);
                built_.push_back(comp);
                // Written to behaviours only; a component of another kind has no such flag, and
                // the value is passed over.
                if (const JsonView en = c.find("enabled"); en.valid())
                    if (auto* b = dynamic_cast<platform::Behaviour*>(comp))
                        platform::ObjectAccess::enabledFlag(*b) = en.boolean();
                const JsonView fs = c.find("fields");
                if (!fs.valid()) continue;
                for (std::size_t k = 0; k < fs.size(); ++k) {
                    // f is not null, because checkComponent refused unknown field names.
                    const FieldInfo* f = t->findField(fs.keyAt(k));
                    readField(*f, fs.valueAt(k), f->address(comp), none, this);
                }
            }
        }
        // Children are created under this transform and inherit tmpl. They do not go into `roots`,
        // which holds top-level objects.
        if (const JsonView kids = o.find("children"); kids.valid())
            for (std::size_t i = 0; i < kids.size(); ++i)
                buildObject(kids[i], &go->transform(), tmpl);
        return go;
    }

    World& world_;
    std::string file_;
    const std::vector<FieldOverride>& overrides_;
    // The keys are views into the document's arena, so the arena must live at least as long as the
    // builder.
    std::unordered_map<std::string_view, IdEntry> ids_;
    std::vector<Fixup> fixups_;
    // Components in the order they were built, kept so that overrides can find them by type.
    std::vector<Component*> built_;
    bool building_ = false;
    // Chooses what resolve does: check a target when true, queue a fixup when false. buildObject
    // switches it off and checkComponent on.
    bool checking_ = true;
};

// Imports: an entry {"import": "templates/x.json", "transform": {...}, "set": {...}} in an
// object list stands for the object stored in that file (`{"version": 1, "object": {...}}`).
// The entry's transform keys replace the stored ones; "set" gives fields to every component
// of a type in the imported tree ("Life.cam": {"ref": "rig"}). The imported ids join the
// scene's, so references may cross in both directions. Imports do not nest. The stored
// file is parsed into the scene's own arena and takes the entry's place in its list.
class Importer {
  public:
    // The arena must be the one that holds the document, since nodes of the template are linked
    // into the scene's lists by index.
    Importer(const std::string& file, JsonArena& arena) : file_(file), arena_(arena) {}

    // Edits the document in place and returns the first error. It must run before Builder::check,
    // which does not know the "import" key and would refuse it.
    std::string expand(JsonView doc) {
        if (!doc.is_object()) return {};
        for (const char* key : {"objects", "templates"})
            if (const JsonView l = doc.find(key); l.valid() && l.is_array()) {
                std::string e = expandList(l, std::string("/") + key);
                if (!e.empty()) return e;
            }
        return {};
    }

  private:
    std::string fail(const std::string& ptr, const std::string& what) const {
        return file_ + ": " + ptr + ": " + what;
    }

    // Goes down into ordinary objects but not into an entry it has just replaced: importInto has
    // made sure that the stored tree holds no import.
    std::string expandList(JsonView list, const std::string& ptr) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const JsonView o = list[i];
            if (!o.is_object()) continue;  // the checker reports it
            if (o.contains("import")) {
                std::string e = importInto(list, i, ptr + "/" + std::to_string(i));
                if (!e.empty()) return e;
            } else if (const JsonView kids = o.find("children"); kids.valid() && kids.is_array()) {
                std::string e = expandList(kids, ptr + "/" + std::to_string(i) + "/children");
                if (!e.empty()) return e;
            }
        }
        return {};
    }

    // Looks through the whole tree, not just the stored object itself. The caller has run
    // checkNesting first, which bounds this recursion and the one in setFields.
    static bool hasImport(JsonView o) {
        if (!o.is_object()) return false;
        if (o.contains("import")) return true;
        if (const JsonView kids = o.find("children"); kids.valid() && kids.is_array())
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (hasImport(kids[i])) return true;
        return false;
    }

    // Gives one field to each component of the named type in the tree and counts the matches, so
    // that the caller can tell a type that is not there. The field name is not checked here;
    // checkComponent does that later, with the rest of the scene.
    void setFields(JsonView o, const std::string& type, const std::string& field,
                   std::uint32_t value, int& count) {
        if (!o.is_object()) return;
        if (const JsonView cs = o.find("components"); cs.valid() && cs.is_array())
            for (std::size_t i = 0; i < cs.size(); ++i) {
                const JsonView c = cs[i];
                const JsonView t = c.find("type");
                if (!t.valid() || !t.is_string() || t.str() != type) continue;
                ++count;
                JsonView fields = c.find("fields");
                // A component stored without fields gets an empty object first, so that the new
                // value has somewhere to go.
                if (!fields.valid() || fields.is_null()) {
                    const std::uint32_t made = arena_.addObject();
                    arena_.setMember(c.node(), "fields", made);
                    fields = arena_.view(made);
                }
                // Fields that are not an object are left for the checker to name.
                if (fields.is_object()) arena_.setMember(fields.node(), field, value);
            }
        if (const JsonView kids = o.find("children"); kids.valid() && kids.is_array())
            for (std::size_t i = 0; i < kids.size(); ++i)
                setFields(kids[i], type, field, value, count);
    }

    // Handles one import entry: checks its keys, reads and checks the stored file, merges the
    // entry's "transform" and "set" into the stored object, and puts that object in the entry's
    // place. The merge changes arena nodes directly, so an error partway leaves a half-changed
    // document; replaceWith then gives up the whole load.
    std::string importInto(JsonView list, std::size_t index, const std::string& at) {
        const JsonView entry = list[index];
        for (std::size_t i = 0; i < entry.size(); ++i)
            if (!oneOf(entry.keyAt(i), {"import", "transform", "set"}))
                return fail(at + "/" + std::string(entry.keyAt(i)), "unexpected key in an import");
        const JsonView p = entry["import"];
        if (!p.is_string() || p.str().empty())
            return fail(at + "/import", "expected a template path relative to the assets folder");
        const std::string path(p.str());
        // Scene data names the file: keep it inside the assets folder, links followed.
        const std::string full = Assets::resolveInside(path);
        if (full.empty())
            return fail(at + "/import", "template paths stay inside the assets folder");
        // Errors inside the template name it by its path under the assets folder.
        auto text = readWholeFile(full);
        if (!text) return fail(at + "/import", jsonError(path, "", "a readable file"));
        std::string error;
        // The list and the entry are used again after this parse, so the arena must keep earlier
        // views valid while it grows.
        const std::uint32_t root = arena_.parse(*text, path, error);
        if (root == JsonArena::kNone) return fail(at + "/import", error);
        const JsonView stored = arena_.view(root);
        if (!stored.is_object()) return fail(at + "/import", jsonError(path, "", "an object"));
        if (std::string e = versionError(stored, path, kSceneVersion); !e.empty())
            return fail(at + "/import", e);
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (!oneOf(stored.keyAt(i), {"version", "object"}))
                return fail(at + "/import",
                            path + ": /" + std::string(stored.keyAt(i)) + ": unexpected key");
        const JsonView obj = stored.find("object");
        // Errors name the entry first and the template second: "main.json: /objects/2/import:
        // templates/x.json: /object: expected the stored object".
        if (!obj.valid() || !obj.is_object())
            return fail(at + "/import", path + ": /object: expected the stored object");
        // Counts depth from the template's own root, which is level 1. The depth at the place of
        // import is covered by the second check in replaceWith.
        if (std::string e = checkNesting(stored, path); !e.empty()) return fail(at + "/import", e);
        if (hasImport(obj))
            return fail(at + "/import", path + ": a template may not import another");
        // Merged key by key: a stored position [0, 0, 0] and scale 2 with an entry that gives
        // position [5, 0, 0] end up as position [5, 0, 0] and scale 2. Keys and values are checked
        // later by checkTransform.
        if (const JsonView t = entry.find("transform"); t.valid()) {
            if (!t.is_object()) return fail(at + "/transform", "expected an object");
            JsonView mine = obj.find("transform");
            if (!mine.valid() || !mine.is_object()) {
                const std::uint32_t made = arena_.addObject();
                arena_.setMember(obj.node(), "transform", made);
                mine = arena_.view(made);
            }
            for (std::size_t i = 0; i < t.size(); ++i)
                arena_.setMember(mine.node(), std::string(t.keyAt(i)), t.valueAt(i).node());
        }
        if (const JsonView s = entry.find("set"); s.valid()) {
            if (!s.is_object()) return fail(at + "/set", "expected {\"Type.field\": value, ...}");
            for (std::size_t i = 0; i < s.size(); ++i) {
                const std::string k(s.keyAt(i));
                // Splits at the first dot: "Life.cam" has its dot at 4 and gives type "Life" and
                // field "cam". ".cam" and "Life." are refused, as one half would be empty.
                auto dot = k.find('.');
                if (dot == std::string::npos || dot == 0 || dot + 1 == k.size())
                    return fail(at + "/set/" + k, "expected Type.field");
                int count = 0;
                setFields(obj, k.substr(0, dot), k.substr(dot + 1), s.valueAt(i).node(), count);
                // A type that matches nothing is an error, so a misspelt name does not pass
                // unnoticed.
                if (count == 0)
                    return fail(at + "/set/" + k, "no " + k.substr(0, dot) + " in " + path);
            }
        }
        // From here the list holds an ordinary object, and Builder cannot tell that it was
        // imported.
        arena_.setElement(list.node(), index, obj.node());
        return {};
    }

    std::string file_;
    JsonArena& arena_;
};

}  // namespace

// Sets the first eight layers; the rest of the 32 stay empty and so have no name.
SceneManager::SceneManager(World& world) : world_(world) {
    for (std::size_t i = 0; i < kDefaultLayers.size(); ++i) layers_[i] = kDefaultLayers[i];
}

void SceneManager::setLayerNames(const std::vector<std::string>& names) {
    // A scene that names its layers names all of them; one that does not gets the defaults.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // An empty list counts as no names, so "layers": [] also gets the defaults. With
        // ["Ground"], layer 0 is "Ground" and layers 1 to 31 have no name.
        if (names.empty())
            layers_[i] = i < kDefaultLayers.size() ? kDefaultLayers[i] : "";
        else
            layers_[i] = i < names.size() ? names[i] : "";
    }
}

// Unnamed layers hold an empty string, so without the first test an empty name would match one of
// them. If a name is given twice, the lowest number wins.
int SceneManager::layerOf(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    return -1;
}

// Returns a reference, either to the shared empty string or into layers_, whose text changes when
// another scene's names are set.
const std::string& SceneManager::layerName(int layer) const {
    static const std::string empty;
    if (layer < 0 || layer > 31) return empty;
    return layers_[static_cast<std::size_t>(layer)];
}

// Collects the names in a local list and stores it at the very end, so an error leaves the
// previous build list as it was.
std::string SceneManager::loadBuildList(const std::string& path) {
    std::string error;
    std::string text = readFile(path, error);
    if (!error.empty()) return error;
    JsonFile r(path);
    json doc;
    if (!r.parse(text, doc) || !r.checkVersion(doc)) return r.error();
    if (!doc.contains("scenes") || !doc["scenes"].is_array())
        return path + ": /scenes: expected a list of scene files";
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        if (!doc["scenes"][i].is_string())
            return path + ": /scenes/" + std::to_string(i) + ": expected a scene file name";
        const std::string name = doc["scenes"][i];
        // Refuses names that lead out of the folder as the list is read. Whether a scene inside it
        // can be read and is valid shows only when it is loaded.
        if (Assets::resolveInside("scenes/" + name).empty())
            return path + ": /scenes/" + std::to_string(i) +
                   ": scene files stay inside the assets folder";
        scenes.push_back(name);
    }
    build_ = std::move(scenes);
    return {};
}

// Only records the wish; applyPendingLoad does the work. A wrong index is therefore reported there
// and not to the caller.
void SceneManager::requestLoad(int buildIndex) {
    if (pending_) return;  // the first request of a frame wins
    pending_ = Pending{buildIndex, {}};
}

void SceneManager::requestLoadFile(std::string_view path) {
    if (pending_) return;
    // Index -1 goes with a file name; applyPendingLoad chooses by whether the file is empty.
    pending_ = Pending{-1, std::string(path)};
}

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    // Copied and cleared before the load, because waking the new scene can lead to another
    // request. Clearing afterwards would lose it, and requestLoad would have ignored it while
    // pending_ was set.
    Pending p = *pending_;
    pending_.reset();
    std::string e = p.file.empty() ? loadNow(p.index) : loadFileNow(p.file);
    if (!e.empty()) platform::logError("Scene load failed, the current scene keeps running: " + e);
}

std::string SceneManager::loadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= buildCount())
        return "no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
               std::to_string(buildCount()) + ")";
    // Checked again here: the folder's links may have changed since the list was read.
    const std::string& name = build_[static_cast<std::size_t>(buildIndex)];
    std::string path = Assets::resolveInside("scenes/" + name);
    if (path.empty()) return "scenes/" + name + ": scene files stay inside the assets folder";
    std::string error;
    std::string text = readFile(path, error);
    if (!error.empty()) return error;
    return replaceWith(text, path, buildIndex);
}

std::string SceneManager::loadFileNow(const std::string& path) {
    std::string error;
    std::string full = path;
    // A relative name that is not a file here is one of the assets' scenes.
    if (std::error_code ec; !path.starts_with('/') && !std::filesystem::exists(full, ec))
        full = Assets::resolve("scenes/" + path);
    std::string text = readFile(full, error);
    if (!error.empty()) return error;
    // A file that is also in the build list takes its index.
    int index = -1;
    // Compares the path text. Without a match the index stays -1; if a scene is listed twice, the
    // later index is taken.
    for (std::size_t i = 0; i < build_.size(); ++i)
        if (full == Assets::resolve("scenes/" + build_[i])) index = static_cast<int>(i);
    return replaceWith(text, full, index);
}

// The file name is not opened: it labels errors and becomes the scene's name if the text gives
// none.
std::string SceneManager::loadTextNow(std::string_view text, const std::string& file,
                                      int buildIndex) {
    return replaceWith(text, file, buildIndex);
}

// Collects the roots first and destroys them afterwards, so that the world's list is not walked
// while it changes. Objects marked to be kept on load stay alive, but ids_ is cleared for them as
// well, so objectById no longer finds them.
void SceneManager::unloadCurrent() {
    std::vector<GameObject*> roots;
    for (GameObject* go : world_.objects())
        if (go->alive() && !go->transform().parent() && !go->keptOnLoad()) roots.push_back(go);
    for (GameObject* go : roots) world_.destroyObject(go);
    ids_.clear();
}

// Does everything that can return an error before unloadCurrent: parsing, nesting, imports and the
// full check. A bad file therefore leaves the current scene as it was. After that point the order
// is unload, build, record the new state, wake.
std::string SceneManager::replaceWith(std::string_view text, const std::string& file, int index) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const Clock::time_point start = Clock::now();
    // The whole load reads this one parse: imports join it, both passes walk it.
    JsonArena arena;
    std::string error;
    // The returns from here to the copy of layers_ need no clean-up, as nothing in the manager has
    // changed yet.
    const std::uint32_t root = arena.parse(text, file, error);
    if (root == JsonArena::kNone) return error;
    const JsonView doc = arena.view(root);
    if (!doc.is_object()) return jsonError(file, "", "an object");
    // Layer names must be known before layer fields are checked; restore them on failure.
    std::array<std::string, 32> oldLayers = layers_;
    if (const JsonView l = doc.find("layers"); l.valid() && l.is_array()) {
        std::vector<std::string> names;
        // Leaving out an entry that is not a string would shift the names after it, but check
        // refuses such a list, and the old names are then put back.
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i].is_string()) names.emplace_back(l[i].str());
        setLayerNames(names);
    } else {
        setLayerNames({});
    }
    // Must come before the import step, which walks the children by recursion.
    std::string e = checkNesting(doc, file);
    if (e.empty()) e = Importer(file, arena).expand(doc);
    // An import can stack a template's depth on top of where it is placed.
    if (e.empty()) e = checkNesting(doc, file);
    Builder builder(world_, file, overrides_);
    if (e.empty()) e = builder.check(doc);
    if (!e.empty()) {
        // The layer names are the only state of the manager changed so far, so putting them back
        // undoes the attempt.
        layers_ = oldLayers;
        return e;
    }
    const Clock::time_point read = Clock::now();
    // The old scene goes here. Nothing after this line returns an error, so no failed load gets
    // this far.
    unloadCurrent();
    // Release the old scene before the new one wakes, so its memory is not held twice.
    std::vector<GameObject*> roots;
    builder.build(doc, roots);
    // The builder and the arena end with this function; ids_ is what objectById searches from now
    // on.
    builder.eachId([&](std::string_view id, GameObject* go) { ids_.emplace_back(id, go); });
    // Index, name and count are set before any object wakes, so code started by awaken already
    // sees the new scene as the active one.
    activeIndex_ = index;
    const JsonView name = doc.find("name");
    activeName_ = name.valid() ? std::string(name.str()) : file;
    ++loadCount_;
    const Clock::time_point built = Clock::now();
    // Waking starts once every root is built and linked, so an object that wakes early can already
    // reach the others through its references. Roots wake in file order, objects before templates,
    // and the notification follows the last of them.
    for (GameObject* go : roots) world_.awaken(*go);
    world_.notifySceneLoaded();
    // The three times are reading with all checks, then unloading the old scene and building the
    // new one, then waking with the notification.
    phases_ = LoadPhases{ms(start, read), ms(read, built), ms(built, Clock::now())};
    return {};
}

// A plain search through the list. Ids are unique within a scene, so the first match is the one;
// an unknown id gives null.
GameObject* SceneManager::objectById(std::string_view id) const {
    for (const auto& [k, ref] : ids_)
        if (k == id) return ref.get();
    return nullptr;
}

}  // namespace runtime
