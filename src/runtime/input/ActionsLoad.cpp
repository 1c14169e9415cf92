// Parsing of input-action definitions: interactions, control paths and the JSON asset.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "runtime/core/JsonFile.h"
#include "runtime/input/Actions.h"
#include "runtime/input/LoadText.h"

namespace runtime {

using inputload::equalsIgnoringCase;
using inputload::trimmed;
using nlohmann::json;
using platform::Key;

namespace {

// The whole trimmed text has to be one finite number: "0.4" passes, while "0.4s", "inf" and blank
// text fail. std::from_chars ignores the locale, so the decimal point is a dot on each machine.
// After a failure out may already hold the leading part of the number, so callers must look at the
// result first.
bool parseNumber(std::string_view s, float& out) {
    s = trimmed(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // from_chars stops quietly at the first character it can't use, so p == end is what rejects
    // trailing text such as the "x" in "5x".
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Parses one interaction, either a bare name such as "Tap" or a name with parameters such as
// "Hold(duration=0.4)". Parameters that aren't given leave the fields of out as they were. what is
// written without a null check, so it must point to a string.
bool parseOne(std::string_view item, InteractionDef& out, std::string* what) {
    item = trimmed(item);
    std::string_view head = item, params;
    if (auto open = item.find('('); open != std::string_view::npos) {
        // The parameters have to end the item, so "Tap(duration=1) x" fails here. Finding '(' also
        // proves the item is not empty, which back() needs.
        if (item.back() != ')') {
            *what = "a closing parenthesis after the parameters of \"" + std::string(item) + "\"";
            return false;
        }
        head = trimmed(item.substr(0, open));
        // Drops the name and both parentheses. For "Hold(duration=0.4)" open is 4 and the size is
        // 18, so the length is 18 - 4 - 2 = 12, which is "duration=0.4".
        params = item.substr(open + 1, item.size() - open - 2);
    }
    if (equalsIgnoringCase(head, "Tap")) {
        out.kind = InteractionDef::Kind::Tap;
    } else if (equalsIgnoringCase(head, "Press")) {
        out.kind = InteractionDef::Kind::Press;
    } else if (equalsIgnoringCase(head, "Hold")) {
        out.kind = InteractionDef::Kind::Hold;
    } else {
        *what = "an interaction Tap, Press or Hold, not \"" + std::string(head) + "\"";
        return false;
    }
    // Takes one name=value pair off the front per round. A trailing comma, as in "duration=1,",
    // leaves nothing to read and is accepted, but an empty pair before another one has no '=' and
    // fails. When a parameter is repeated, the last value wins.
    while (!trimmed(params).empty()) {
        auto comma = params.find(',');
        std::string_view kv = params.substr(0, comma);
        // With no comma left, params must become empty or the loop would never end.
        params = comma == std::string_view::npos ? std::string_view() : params.substr(comma + 1);
        auto eq = kv.find('=');
        if (eq == std::string_view::npos) {
            *what = "a parameter of the form name=value, not \"" + std::string(trimmed(kv)) + "\"";
            return false;
        }
        std::string_view key = trimmed(kv.substr(0, eq));
        float v = 0;
        // Rejecting negative numbers here covers all parameters at once; the branches below add
        // only their own limits.
        if (!parseNumber(kv.substr(eq + 1), v) || v < 0) {
            *what = "a non-negative number for " + std::string(key);
            return false;
        }
        // The range is (0, 1], so 0 is refused even though it passed the check above. Any of the
        // three kinds may carry a pressPoint.
        if (equalsIgnoringCase(key, "pressPoint")) {
            if (v <= 0 || v > 1) {
                *what = "a pressPoint above 0 and at most 1";
                return false;
            }
            out.pressPoint = v;
        } else if (equalsIgnoringCase(key, "duration") && out.kind != InteractionDef::Kind::Press) {
            out.duration = v;
        } else if (equalsIgnoringCase(key, "behavior") && out.kind == InteractionDef::Kind::Press) {
            // The value is parsed as a float, so this exact comparison also turns away fractions
            // such as 1.5 before the cast to int could cut them down to 1.
            if (v != 0 && v != 1 && v != 2) {
                *what = "a behavior of 0 (press), 1 (release) or 2 (both)";
                return false;
            }
            out.behavior = static_cast<int>(v);
        } else {
            *what = "a known parameter of " + std::string(out.name()) + ", not \"" +
                    std::string(key) + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view InteractionDef::name() const {
    switch (kind) {
        case Kind::Press:
            return "Press";
        case Kind::Tap:
            return "Tap";
        case Kind::Hold:
            return "Hold";
    }
    // Reached only if kind holds a value outside the three enumerators. The switch has no default,
    // which lets compilers warn when a new kind is added without a name.
    return "";
}

// Splits the text at commas and semicolons that stand outside parentheses and hands each piece to
// parseOne. In "Tap(duration=0.2,pressPoint=0.5);Hold" the comma is at depth 1 and stays with Tap,
// so two items result. Blank text is valid and gives an empty list. On failure out keeps the items
// parsed before the error.
bool parseInteractions(std::string_view text, std::vector<InteractionDef>& out, std::string* what) {
    out.clear();
    int depth = 0;
    std::size_t begin = 0;
    // Runs one step past the end, where a made-up ';' closes the last item, so it needs no
    // separate code after the loop.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        if (c == '(') {
            // Depth therefore never gets beyond 1 for text that is accepted, and the separator
            // test needs to tell only 0 from 1.
            if (++depth > 1) {
                *what = "no nested parentheses in an interaction";
                return false;
            }
        } else if (c == ')') {
            if (--depth < 0) {
                *what = "balanced parentheses in the interactions";
                return false;
            }
        } else if ((c == ',' || c == ';') && depth == 0) {
            std::string_view item = trimmed(text.substr(begin, i - begin));
            begin = i + 1;
            if (item.empty()) {
                // The one case where an empty item is fine is text that is blank as a whole.
                // "Tap;" also gets here with an empty item at the end, but out already holds Tap,
                // so it is an error, as is a leading or doubled separator.
                if (i == text.size() && out.empty() && trimmed(text).empty()) return true;
                *what = "an interaction between the separators";
                return false;
            }
            InteractionDef d;
            if (!parseOne(item, d, what)) return false;
            out.push_back(d);
        }
    }
    // An unclosed "Tap(" hides the final ';' at depth 1, so the item was never stored; this check
    // turns that into an error instead of a silent loss.
    if (depth != 0) {
        *what = "balanced parentheses in the interactions";
        return false;
    }
    return true;
}

// Turns a path of the form "<Device>/control" into the controls it stands for, comparing the names
// spelled out here without regard to case. False means the path names nothing known, and out is
// then empty. The caller words the error, since it knows the JSON position.
bool resolveControlPath(std::string_view path, std::vector<ControlId>& out) {
    out.clear();
    // An empty path counts as success with no controls, so a binding may be declared without being
    // tied to a control.
    if (path.empty()) return true;
    auto close = path.find(">/");
    if (path.front() != '<' || close == std::string_view::npos) return false;
    // In "<Keyboard>/a" close is 9, so the device is the 8 characters from index 1 and the control
    // starts at 11, past ">/". The test for '<' above guarantees close is at least 1, so the
    // length can't wrap.
    std::string_view device = path.substr(1, close - 1);
    std::string_view control = path.substr(close + 2);
    if (equalsIgnoringCase(device, "Keyboard")) {
        // A modifier without a side resolves to two controls, left and right. This is why out is a
        // list, and why these names are tested before the single-key lookup.
        if (equalsIgnoringCase(control, "ctrl")) {
            out = {{Device::Keyboard, static_cast<std::uint16_t>(Key::LeftCtrl)},
                   {Device::Keyboard, static_cast<std::uint16_t>(Key::RightCtrl)}};
        } else if (equalsIgnoringCase(control, "shift")) {
            out = {{Device::Keyboard, static_cast<std::uint16_t>(Key::LeftShift)},
                   {Device::Keyboard, static_cast<std::uint16_t>(Key::RightShift)}};
        } else if (equalsIgnoringCase(control, "alt")) {
            out = {{Device::Keyboard, static_cast<std::uint16_t>(Key::LeftAlt)},
                   {Device::Keyboard, static_cast<std::uint16_t>(Key::RightAlt)}};
        } else {
            Key k = platform::keyFromName(control);
            if (k == Key::None) return false;
            out = {{Device::Keyboard, static_cast<std::uint16_t>(k)}};
        }
        return true;
    }
    if (equalsIgnoringCase(device, "Mouse")) {
        // Left without a value on purpose of flow: each branch below either assigns it or returns.
        std::uint16_t code;
        if (equalsIgnoringCase(control, "leftButton"))
            code = platform::kMouseLeft;
        else if (equalsIgnoringCase(control, "rightButton"))
            code = platform::kMouseRight;
        else if (equalsIgnoringCase(control, "middleButton"))
            code = platform::kMouseMiddle;
        else if (equalsIgnoringCase(control, "position"))
            code = kMousePosition;
        else
            return false;
        out = {{Device::Mouse, code}};
        return true;
    }
    if (equalsIgnoringCase(device, "Gamepad")) {
        // "leftStick" (a 2D value), "leftStick/left" (a button past the dead zone), the
        // triggers (0..1) and the buttons by name.
        for (int stick = 0; stick < 2; ++stick) {
            const std::string_view base = stick == 0 ? "leftStick" : "rightStick";
            if (control.size() < base.size() ||
                !equalsIgnoringCase(control.substr(0, base.size()), base))
                continue;
            // What follows the stick's name decides the result: nothing gives the stick itself,
            // one of the four directions gives a button, and other text fails.
            const std::string_view rest = control.substr(base.size());
            if (rest.empty()) {
                // Relies on the right stick's code coming directly after kPadLeftStick.
                out = {{Device::Gamepad, static_cast<std::uint16_t>(kPadLeftStick + stick)}};
                return true;
            }
            // The order fixes the codes, since the index is added to kPadStickDirection below.
            // Reordering the list would change which direction a code means.
            static constexpr std::string_view kDirs[] = {"/left", "/right", "/up", "/down"};
            for (int d = 0; d < 4; ++d)
                if (equalsIgnoringCase(rest, kDirs[d])) {
                    // Four codes per stick, left stick first. "rightStick/up" has stick 1 and d 2,
                    // so it becomes kPadStickDirection + 6.
                    out = {{Device::Gamepad,
                            static_cast<std::uint16_t>(kPadStickDirection + stick * 4 + d)}};
                    return true;
                }
            return false;
        }
        // Triggers are matched before the button lookup, which signals an unknown name with
        // PadButton::Count.
        if (equalsIgnoringCase(control, "leftTrigger"))
            out = {{Device::Gamepad, kPadLeftTrigger}};
        else if (equalsIgnoringCase(control, "rightTrigger"))
            out = {{Device::Gamepad, kPadRightTrigger}};
        else if (const platform::PadButton b = platform::padButtonFromName(control);
                 b != platform::PadButton::Count)
            out = {{Device::Gamepad, static_cast<std::uint16_t>(b)}};
        else
            return false;
        return true;
    }
    if (equalsIgnoringCase(device, "Touchscreen")) {
        // "primaryTouch/" is 13 characters long and is optional, so "primaryTouch/press" and plain
        // "press" give the same control. The size test makes sure something is left after the
        // prefix.
        if (control.size() > 13 && equalsIgnoringCase(control.substr(0, 13), "primaryTouch/"))
            control = control.substr(13);
        if (equalsIgnoringCase(control, "press"))
            out = {{Device::Touchscreen, kTouchPress}};
        else if (equalsIgnoringCase(control, "position"))
            out = {{Device::Touchscreen, kTouchPosition}};
        else
            return false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
namespace {

// Adds typed member reads on top of JsonFile. The at argument is the JSON path of the object being
// read; a failure is reported at that path plus the key, and its result is returned at once so
// callers can chain reads with ||.
class Reader : public JsonFile {
  public:
    using JsonFile::JsonFile;
    // An optional string member; absent leaves out as it is.
    bool str(const json& obj, const char* key, const std::string& at, std::string& out,
             bool required = false) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) return fail(at + "/" + key, "a string (required)");
            return true;
        }
        // A key that is present with null is an error, unlike a key that is absent.
        if (!it->is_string()) return fail(at + "/" + key, "a string");
        out = it->get<std::string>();
        // Emptiness matters only for required members; an optional string may be written as "".
        if (required && out.empty()) return fail(at + "/" + key, "a non-empty string");
        return true;
    }
    bool boolean(const json& obj, const char* key, const std::string& at, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return fail(at + "/" + key, "true or false");
        out = it->get<bool>();
        return true;
    }
    bool interactions(const std::string& text, const std::string& at,
                      std::vector<InteractionDef>& out) {
        // parseInteractions needs a real string for its message, which is then reported at the
        // JSON path of the interactions.
        std::string what;
        if (!parseInteractions(text, out, &what)) return fail(at, what);
        return true;
    }
    // A misspelt key would otherwise be dropped without a word.
    bool onlyKeys(const json& obj, const std::string& at, std::initializer_list<const char*> keys,
                  const char* what) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) return fail(jsonChild(at, it.key()), what);
        }
        return true;
    }
};

// The parts of a 2D vector composite, in the order the loader lays them out.
constexpr std::pair<const char*, CompositePart> kParts[] = {{"up", CompositePart::Up},
                                                            {"down", CompositePart::Down},
                                                            {"left", CompositePart::Left},
                                                            {"right", CompositePart::Right}};

// {"composite": "2DVector", "name", "groups", "interactions", "parts": {"up": path, ...}}:
// the composite and then each part it names, parts sharing the composite's groups.
bool readComposite(Reader& r, const json& j, const std::string& at, int actionIndex,
                   const std::string& action, MapDef& m) {
    if (!r.onlyKeys(j, at, {"composite", "name", "groups", "interactions", "parts"},
                    "a key of a composite: composite, name, groups, interactions or parts"))
        return false;
    BindingDef head;
    if (!r.str(j, "composite", at, head.path) || !r.str(j, "name", at, head.name) ||
        !r.str(j, "groups", at, head.groups) || !r.str(j, "interactions", at, head.interactions))
        return false;
    // The composite's type is kept in path, the field that holds a control path in an ordinary
    // binding. The match is case-sensitive.
    if (head.path != "2DVector") return r.fail(at + "/composite", "the composite \"2DVector\"");
    if (!r.interactions(head.interactions, at + "/interactions", head.interactionList))
        return false;
    head.action = action;
    head.actionIndex = actionIndex;
    head.isComposite = true;
    auto parts = j.find("parts");
    if (parts == j.end() || !parts->is_object())
        return r.fail(at + "/parts", "an object of parts: {\"up\": \"<Keyboard>/w\", ...}");
    // Unknown part names are checked on their own because the loop below looks up known names and
    // would pass over a misspelt one.
    for (auto it = parts->begin(); it != parts->end(); ++it)
        if (std::none_of(std::begin(kParts), std::end(kParts),
                         [&](const auto& p) { return it.key() == p.first; }))
            return r.fail(jsonChild(at + "/parts", it.key()),
                          "a part of a 2D vector: up, down, left or right");
    // Copied before the move, since head can't be read afterwards and the parts still need the
    // groups.
    const std::string groups = head.groups;
    m.bindings.push_back(std::move(head));
    // Walks kParts rather than the JSON object, because nlohmann's default object sorts its keys
    // and would give down, left, right, up. Parts that are absent are skipped, so a composite
    // needn't have all four.
    for (const auto& [name, part] : kParts) {
        auto it = parts->find(name);
        if (it == parts->end()) continue;
        const std::string p = at + "/parts/" + name;
        if (!it->is_string()) return r.fail(p, "a control path");
        BindingDef b;
        b.name = name;
        b.path = it->get<std::string>();
        b.groups = groups;
        b.action = action;
        b.actionIndex = actionIndex;
        b.isCompositePart = true;
        b.part = part;
        if (!resolveControlPath(b.path, b.controls))
            return r.fail(p,
                          "a control path such as <Keyboard>/a, <Mouse>/leftButton, "
                          "<Touchscreen>/primaryTouch/press or <Gamepad>/buttonSouth");
        m.bindings.push_back(std::move(b));
    }
    return true;
}

bool readBinding(Reader& r, const json& j, const std::string& at, int actionIndex,
                 const std::string& action, MapDef& m) {
    if (!j.is_object()) return r.fail(at, "a binding object");
    // The mere presence of "composite" picks the other form, before the key check, because the two
    // forms allow different keys.
    if (j.contains("composite")) return readComposite(r, j, at, actionIndex, action, m);
    if (!r.onlyKeys(j, at, {"path", "groups", "interactions"},
                    "a key of a binding: path, groups or interactions (or composite and parts)"))
        return false;
    BindingDef b;
    // All three members are optional. A missing path stays empty and resolves to no controls.
    if (!r.str(j, "path", at, b.path) || !r.str(j, "interactions", at, b.interactions) ||
        !r.str(j, "groups", at, b.groups))
        return false;
    b.action = action;
    b.actionIndex = actionIndex;
    if (!r.interactions(b.interactions, at + "/interactions", b.interactionList)) return false;
    if (!resolveControlPath(b.path, b.controls))
        return r.fail(at + "/path",
                      "a control path such as <Keyboard>/a, <Mouse>/leftButton, "
                      "<Touchscreen>/primaryTouch/press or <Gamepad>/buttonSouth");
    m.bindings.push_back(std::move(b));
    return true;
}

// Adds the action to the map first and its bindings after it, so that each binding can carry the
// action's index and name.
bool readAction(Reader& r, const json& j, const std::string& at, MapDef& m) {
    if (!j.is_object()) return r.fail(at, "an action object");
    if (!r.onlyKeys(j, at, {"name", "type", "interactions", "startIfHeld", "bindings"},
                    "a key of an action: name, type, interactions, startIfHeld or bindings"))
        return false;
    ActionDef a;
    if (!r.str(j, "name", at, a.name, true) || !r.str(j, "interactions", at, a.interactions) ||
        !r.boolean(j, "startIfHeld", at, a.startIfHeld))
        return false;
    // An action without a type is a button.
    std::string type = "button";
    if (!r.str(j, "type", at, type)) return false;
    if (type == "button")
        a.type = platform::ActionType::Button;
    else if (type == "value")
        a.type = platform::ActionType::Value;
    else if (type == "passThrough")
        a.type = platform::ActionType::PassThrough;
    else
        return r.fail(at + "/type", "\"button\", \"value\" or \"passThrough\"");
    if (!r.interactions(a.interactions, at + "/interactions", a.interactionList)) return false;
    // Runs before the action is added, so it can't match itself. Names that differ only in case,
    // such as "Jump" and "jump", collide.
    for (const ActionDef& o : m.actions)
        if (equalsIgnoringCase(o.name, a.name))
            return r.fail(at + "/name", "a name no other action of the map has");
    // The size before the push is the position the action is about to take.
    const int index = static_cast<int>(m.actions.size());
    m.actions.push_back(std::move(a));
    auto binds = j.find("bindings");
    if (binds == j.end()) return true;
    if (!binds->is_array()) return r.fail(at + "/bindings", "an array of bindings");
    for (std::size_t i = 0; i < binds->size(); ++i)
        if (!readBinding(r, (*binds)[i], at + "/bindings/" + std::to_string(i), index,
                         m.actions.back().name, m))
            return false;
    return true;
}

bool readMap(Reader& r, const json& j, const std::string& at, MapDef& m) {
    if (!j.is_object()) return r.fail(at, "an action map object");
    if (!r.onlyKeys(j, at, {"name", "actions"}, "a key of a map: name or actions")) return false;
    if (!r.str(j, "name", at, m.name, true)) return false;
    auto acts = j.find("actions");
    // Unlike an action's bindings, this array must be present, though it may be empty.
    if (acts == j.end() || !acts->is_array()) return r.fail(at + "/actions", "an array of actions");
    for (std::size_t i = 0; i < acts->size(); ++i)
        if (!readAction(r, (*acts)[i], at + "/actions/" + std::to_string(i), m)) return false;
    return true;
}

// Accepts a plain string as short form, or an object that can also set isOptional. The variable
// where follows the form used, so an unknown device is reported at the value that names it.
bool readDevice(Reader& r, const json& j, const std::string& at,
                platform::InputControlScheme::DeviceRequirement& d) {
    std::string where = at;
    if (j.is_string()) {
        d.devicePath = j.get<std::string>();
    } else if (j.is_object()) {
        if (!r.str(j, "devicePath", at, d.devicePath, true) ||
            !r.boolean(j, "isOptional", at, d.isOptional))
            return false;
        where = at + "/devicePath";
    } else {
        return r.fail(at, "a device path or a device object");
    }
    if (!platform::inputDeviceFromName(d.devicePath, d.device))
        return r.fail(where, "a device <Keyboard>, <Mouse>, <Touchscreen> or <Gamepad>");
    return true;
}

bool readControlScheme(Reader& r, const json& j, const std::string& at,
                       platform::InputControlScheme& s) {
    if (!j.is_object()) return r.fail(at, "a control scheme object");
    if (!r.str(j, "name", at, s.name, true) || !r.str(j, "bindingGroup", at, s.bindingGroup))
        return false;
    // The group falls back to the scheme's name, whether bindingGroup was left out or written as
    // "". A scheme named "Touch" then uses the group "Touch".
    if (s.bindingGroup.empty()) s.bindingGroup = s.name;
    auto devs = j.find("devices");
    if (devs == j.end()) return true;
    if (!devs->is_array()) return r.fail(at + "/devices", "an array of devices");
    for (std::size_t i = 0; i < devs->size(); ++i) {
        platform::InputControlScheme::DeviceRequirement d;
        if (!readDevice(r, (*devs)[i], at + "/devices/" + std::to_string(i), d)) return false;
        s.devices.push_back(std::move(d));
    }
    return true;
}

// Copies the descriptive fields into the platform's binding type. The resolved controls, the
// parsed interaction list and the action index stay behind in the BindingDef.
platform::InputBinding gameView(const BindingDef& b) {
    platform::InputBinding v;
    v.name = b.name;
    v.path = b.path;
    v.interactions = b.interactions;
    v.groups = b.groups;
    v.action = b.action;
    v.isComposite = b.isComposite;
    v.isCompositePart = b.isCompositePart;
    return v;
}

}  // namespace

// Reads the whole definition from text into out and stops at the first error. Until the version
// and top-level keys have passed, out is untouched; after a later failure it may be partly filled,
// so it should be used only when the result is true.
bool parseActionsDef(std::string_view text, std::string_view file, ActionsDef& out,
                     std::string* error) {
    Reader r(std::string(file), error);
    json root;
    if (!r.parse(text, root) || !r.checkVersion(root)) return false;
    if (!r.onlyKeys(root, "", {"version", "name", "maps", "controlSchemes"},
                    "a key of an input definition: version, name, maps or controlSchemes"))
        return false;
    out = ActionsDef{};
    if (!r.str(root, "name", "", out.name)) return false;
    auto maps = root.find("maps");
    if (maps == root.end() || !maps->is_array()) return r.fail("/maps", "an array of action maps");
    for (std::size_t i = 0; i < maps->size(); ++i) {
        const std::string p = "/maps/" + std::to_string(i);
        // Each map is built apart and joins out.maps only once it has been read in full and its
        // name found to be unique.
        MapDef m;
        if (!readMap(r, (*maps)[i], p, m)) return false;
        for (const MapDef& o : out.maps)
            if (equalsIgnoringCase(o.name, m.name))
                return r.fail(p + "/name", "a name no other map has");
        out.maps.push_back(std::move(m));
    }
    // Control schemes are optional, but if the key is there its value must be an array.
    if (auto schemes = root.find("controlSchemes"); schemes != root.end()) {
        if (!schemes->is_array()) return r.fail("/controlSchemes", "an array of control schemes");
        for (std::size_t i = 0; i < schemes->size(); ++i) {
            const std::string p = "/controlSchemes/" + std::to_string(i);
            platform::InputControlScheme s;
            if (!readControlScheme(r, (*schemes)[i], p, s)) return false;
            for (const auto& o : out.controlSchemes)
                if (equalsIgnoringCase(o.name, s.name))
                    return r.fail(p + "/name", "a name no other control scheme has");
            out.controlSchemes.push_back(std::move(s));
        }
    }
    // Joins the bindings of all maps into one flat list in map order. With maps of 3 and 2
    // bindings, firstBinding is 0 and 3, so binding 1 of the second map sits at 3 + 1 = 4. A map
    // without bindings adds nothing, and the next map gets the same firstBinding.
    for (MapDef& m : out.maps) {
        m.firstBinding = static_cast<int>(out.bindings.size());
        for (const BindingDef& b : m.bindings) out.bindings.push_back(gameView(b));
    }
    return true;
}

// ---------------------------------------------------------------------------------------
namespace {
// Owns the loaded assets. They are held through unique_ptr, so an asset's address does not change
// as the map grows.
struct Store {
    std::map<std::string, std::unique_ptr<ActionAsset>, std::less<>> byPath;
};
Store& store() {
    // Built on the first call and kept until the program ends, which is what lets loadInputActions
    // hand out plain pointers.
    static Store s;
    return s;
}
}  // namespace

// Loads a definition once per path and returns the stored asset afterwards. The key is the path
// text as given, so two spellings of one file make two assets. The store keeps ownership, so
// callers must not delete the result. Failures return null and are not stored, so a later call
// tries the file again.
const ActionAsset* loadInputActions(const std::string& path, std::string* error) {
    Store& s = store();
    if (auto it = s.byPath.find(path); it != s.byPath.end()) return it->second.get();
    auto text = readWholeFile(path);
    if (!text) {
        if (error) *error = jsonError(path, "", "a readable file");
        return nullptr;
    }
    auto def = std::make_shared<ActionsDef>();
    if (!parseActionsDef(*text, path, *def, error)) return nullptr;
    auto asset = std::make_unique<ActionAsset>(std::move(def));
    // Taken before the move, which leaves asset empty.
    const ActionAsset* p = asset.get();
    s.byPath.emplace(path, std::move(asset));
    return p;
}

ActionAsset* sharedInstance(const platform::InputActionAsset* asset) {
    // Loaded assets are live objects owned by the store; fields merely see them read-only.
    return const_cast<ActionAsset*>(dynamic_cast<const ActionAsset*>(asset));
}

}  // namespace runtime

namespace platform {

// Parses text the caller already has and bypasses the store: each successful call makes a new
// asset that belongs to the caller.
std::unique_ptr<InputActionAsset> InputActionAsset::parse(std::string_view text,
                                                          std::string_view file,
                                                          std::string* error) {
    auto def = std::make_shared<runtime::ActionsDef>();
    // Collects the message locally, so the parser has a string to write to even when the caller
    // passes no error. The caller's string changes only on failure.
    std::string err;
    if (!runtime::parseActionsDef(text, file, *def, &err)) {
        if (error) *error = err;
        return nullptr;
    }
    return std::make_unique<runtime::ActionAsset>(std::move(def));
}

}  // namespace platform
