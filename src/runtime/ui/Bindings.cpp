/*
 * Turns one widget notification into calls on scene objects. For each binding, invokeBindings
 * finds the target and the components that have the named operation, and makeArg builds the
 * argument from the binding's own text or, failing that, from the widget's value. A problem is
 * logged and the next binding still runs. A call may change the binding list or the target's
 * components, or destroy the target, so sizes and liveness are read again as the loops go on.
 */
#include "runtime/ui/Bindings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/Log.h"

namespace runtime::ui {

using platform::ArgKind;

namespace {

bool parseFloat(const std::string& s, float& out) {
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The whole text must be a number: "1.5x" stops at the x and fails, and an empty text fails
    // because nothing was read. errno is cleared first since strtof sets it on a range error but
    // never resets it.
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || std::isnan(v)) return false;
    out = v;
    return true;
}

bool parseInt(const std::string& s, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE, so the int range needs a check of
    // its own.
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool parseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "True" || s == "1") return out = true, true;
    if (s == "false" || s == "False" || s == "0") return out = false, true;
    return false;
}

}  // namespace

bool makeArg(const platform::UiBinding& b, const DynamicArg& value, ArgKind want,
             platform::OpArg& out, std::string& error) {
    out.kind = want;
    if (want == ArgKind::None) return true;
    // A fixed text wins over the widget's value; an empty one counts as not given.
    if (!b.argument.empty()) {
        bool ok = true;
        switch (want) {
            case ArgKind::Float:
                ok = parseFloat(b.argument, out.f);
                break;
            case ArgKind::Int:
                ok = parseInt(b.argument, out.i);
                break;
            case ArgKind::Bool:
                ok = parseBool(b.argument, out.b);
                break;
            case ArgKind::String:
                out.s = b.argument;
                break;
            case ArgKind::None:
                break;
        }
        if (!ok) error = "argument '" + b.argument + "' is not a valid value for '" + b.op + "'";
        return ok;
    }
    // The widget's own value, in the form the operation takes.
    float f = value.f;
    // A value of kind None leaves f at 0, so a button without a fixed argument passes 0 or false.
    if (value.kind == ArgKind::Int) f = static_cast<float>(value.i);
    if (value.kind == ArgKind::Bool) f = value.b ? 1.0f : 0.0f;
    switch (want) {
        case ArgKind::Float:
            out.f = f;
            break;
        case ArgKind::Int:
            // An int is passed on as it is, since a float cannot hold every int above 2^24. With
            // the default rounding, 2.5 gives 2 and 3.5 gives 4.
            out.i = value.kind == ArgKind::Int ? value.i : static_cast<int>(std::nearbyint(f));
            break;
        case ArgKind::Bool:
            out.b = value.kind == ArgKind::Bool ? value.b : f != 0;
            break;
        case ArgKind::String:
            if (value.kind == ArgKind::Bool)
                out.s = value.b ? "True" : "False";
            else if (value.kind == ArgKind::Int)
                out.s = std::to_string(value.i);
            else if (value.kind == ArgKind::Float)
                out.s = platform::toText(platform::FormatArg(f));
            break;
        case ArgKind::None:
            break;
    }
    return true;
}

void invokeBindings(const std::vector<platform::UiBinding>& bindings, const DynamicArg& value) {
    // Bound operations may change the widget (and so this list) while we run: go by index and
    // re-read the size.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // A copy: a bound operation may rewrite the very list we are going through.
        const platform::UiBinding b = bindings[i];
        platform::GameObject* target = b.target.get();
        if (!target) {
            platform::logWarning("UI binding '" + b.op + "': its target object is missing");
            continue;
        }
        // Showing and hiding panels is what most buttons do; objects have no registered
        // operations of their own, so this one is built in.
        if (b.component == "GameObject" && b.op == "setActive") {
            platform::OpArg a;
            std::string error;
            if (makeArg(b, value, ArgKind::Bool, a, error))
                target->setActive(a.b);
            else
                platform::logWarning("UI binding on '" + target->name() + "': " + error);
            continue;
        }
        const platform::Name id = platform::Name::intern(b.op);
        bool called = false;
        // Components added by a bound operation are not called in this round.
        const std::size_t n = target->components().size();
        // n keeps out components added during the loop; the live size guards the index when some
        // are removed.
        for (std::size_t c = 0; c < n && c < target->components().size(); ++c) {
            platform::Component* comp = target->components()[c];
            if (!comp->alive()) continue;
            // An empty component name matches any type, and each match is called, not just the
            // first.
            if (!b.component.empty() && comp->type().name != b.component) continue;
            const platform::OpInfo* op = comp->type().findOp(id);
            if (!op) continue;
            platform::OpArg a;
            std::string error;
            if (!makeArg(b, value, op->arg, a, error)) {
                platform::logWarning("UI binding on '" + target->name() + "': " + error);
                // Set although nothing ran, so the warning about a missing operation does not
                // follow this one.
                called = true;
                break;
            }
            op->invoke(*comp, a);
            called = true;
            if (!target->alive()) break;  // the operation destroyed its own object
        }
        if (!called)
            platform::logWarning("UI binding: no component of '" + target->name() +
                                 "' has the operation '" + b.op + "'");
    }
}

}  // namespace runtime::ui
