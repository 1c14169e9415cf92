// Parsing of input-action definitions: interactions, control paths and the JSON asset.
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/input/Actions.h"
#include "runtime/input/LoadText.h"

namespace runtime {

using inputload::equalsIgnoringCase;
using inputload::trimmed;
using nlohmann::json;
using platform::Key;

namespace {

bool parseNumber(std::string_view s, float& out) {
    s = trimmed(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool parseOne(std::string_view item, InteractionDef& out, std::string* what) {
    item = trimmed(item);
    std::string_view head = item, params;
    if (auto open = item.find('('); open != std::string_view::npos) {
        if (item.back() != ')') {
            *what = "a closing parenthesis after the parameters of \"" + std::string(item) + "\"";
            return false;
        }
        head = trimmed(item.substr(0, open));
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
    while (!trimmed(params).empty()) {
        auto comma = params.find(',');
        std::string_view kv = params.substr(0, comma);
        params = comma == std::string_view::npos ? std::string_view() : params.substr(comma + 1);
        auto eq = kv.find('=');
        if (eq == std::string_view::npos) {
            *what = "a parameter of the form name=value, not \"" + std::string(trimmed(kv)) + "\"";
            return false;
        }
        std::string_view key = trimmed(kv.substr(0, eq));
        float v = 0;
        if (!parseNumber(kv.substr(eq + 1), v) || v < 0) {
            *what = "a non-negative number for " + std::string(key);
            return false;
        }
        if (equalsIgnoringCase(key, "pressPoint")) {
            if (v <= 0 || v > 1) {
                *what = "a pressPoint above 0 and at most 1";
                return false;
            }
            out.pressPoint = v;
        } else if (equalsIgnoringCase(key, "duration") && out.kind != InteractionDef::Kind::Press) {
            out.duration = v;
        } else if (equalsIgnoringCase(key, "behavior") && out.kind == InteractionDef::Kind::Press) {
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
    return "";
}

bool parseInteractions(std::string_view text, std::vector<InteractionDef>& out, std::string* what) {
    out.clear();
    int depth = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        if (c == '(') {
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
                if (i == text.size() && out.empty() && trimmed(text).empty()) return true;
                *what = "an interaction between the separators";
                return false;
            }
            InteractionDef d;
            if (!parseOne(item, d, what)) return false;
            out.push_back(d);
        }
    }
    if (depth != 0) {
        *what = "balanced parentheses in the interactions";
        return false;
    }
    return true;
}

bool resolveControlPath(std::string_view path, std::vector<ControlId>& out) {
    out.clear();
    if (path.empty()) return true;
    auto close = path.find(">/");
    if (path.front() != '<' || close == std::string_view::npos) return false;
    std::string_view device = path.substr(1, close - 1);
    std::string_view control = path.substr(close + 2);
    if (equalsIgnoringCase(device, "Keyboard")) {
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
    if (equalsIgnoringCase(device, "Touchscreen")) {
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

class Reader : public inputload::ErrorSink {
  public:
    using ErrorSink::ErrorSink;
    // An optional string member; absent leaves out as it is.
    bool str(const json& obj, const char* key, const std::string& at, std::string& out,
             bool required = false) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) return fail(at + "/" + key, "a string (required)");
            return true;
        }
        if (!it->is_string()) return fail(at + "/" + key, "a string");
        out = it->get<std::string>();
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
        std::string what;
        if (!parseInteractions(text, out, &what)) return fail(at, what);
        return true;
    }
};

bool readAction(Reader& r, const json& j, const std::string& at, ActionDef& a) {
    if (!j.is_object()) return r.fail(at, "an action object");
    if (!r.str(j, "name", at, a.name, true) || !r.str(j, "id", at, a.id) ||
        !r.str(j, "expectedControlType", at, a.expectedControlType) ||
        !r.str(j, "interactions", at, a.interactions) ||
        !r.str(j, "processors", at, a.processors) ||
        !r.boolean(j, "initialStateCheck", at, a.initialStateCheck))
        return false;
    std::string type = "Button";
    if (!r.str(j, "type", at, type)) return false;
    if (type == "Button")
        a.type = platform::ActionType::Button;
    else if (type == "Value")
        a.type = platform::ActionType::Value;
    else if (type == "PassThrough")
        a.type = platform::ActionType::PassThrough;
    else
        return r.fail(at + "/type", "\"Button\", \"Value\" or \"PassThrough\"");
    return r.interactions(a.interactions, at + "/interactions", a.interactionList);
}

int findActionIndex(const MapDef& m, std::string_view nameOrId) {
    for (std::size_t i = 0; i < m.actions.size(); ++i)
        if (equalsIgnoringCase(m.actions[i].name, nameOrId) ||
            (!m.actions[i].id.empty() && m.actions[i].id == nameOrId))
            return static_cast<int>(i);
    return -1;
}

bool readBinding(Reader& r, const json& j, const std::string& at, MapDef& m, BindingDef& b,
                 const BindingDef* composite) {
    if (!j.is_object()) return r.fail(at, "a binding object");
    if (!r.str(j, "id", at, b.id) || !r.str(j, "name", at, b.name) ||
        !r.str(j, "path", at, b.path) || !r.str(j, "interactions", at, b.interactions) ||
        !r.str(j, "processors", at, b.processors) || !r.str(j, "groups", at, b.groups) ||
        !r.str(j, "action", at, b.action, true) ||
        !r.boolean(j, "isComposite", at, b.isComposite) ||
        !r.boolean(j, "isPartOfComposite", at, b.isPartOfComposite))
        return false;
    if (b.isComposite && b.isPartOfComposite)
        return r.fail(at + "/isPartOfComposite", "false on a composite (a composite is no part)");
    b.actionIndex = findActionIndex(m, b.action);
    if (b.actionIndex < 0) return r.fail(at + "/action", "the name of an action of this map");
    if (!r.interactions(b.interactions, at + "/interactions", b.interactionList)) return false;
    if (b.isComposite) {
        if (b.path != "2DVector") return r.fail(at + "/path", "the composite \"2DVector\"");
        return true;
    }
    if (b.isPartOfComposite) {
        if (!composite)
            return r.fail(at + "/isPartOfComposite", "a part right after its composite");
        if (b.actionIndex != composite->actionIndex)
            return r.fail(at + "/action", "the action of its composite");
        if (equalsIgnoringCase(b.name, "up"))
            b.part = CompositePart::Up;
        else if (equalsIgnoringCase(b.name, "down"))
            b.part = CompositePart::Down;
        else if (equalsIgnoringCase(b.name, "left"))
            b.part = CompositePart::Left;
        else if (equalsIgnoringCase(b.name, "right"))
            b.part = CompositePart::Right;
        else
            return r.fail(at + "/name", "a part of a 2D vector: up, down, left or right");
        if (!b.interactionList.empty())
            return r.fail(at + "/interactions", "none on a part (put them on its composite)");
    }
    if (!resolveControlPath(b.path, b.controls))
        return r.fail(at + "/path",
                      "a control path such as <Keyboard>/a, <Mouse>/leftButton or "
                      "<Touchscreen>/primaryTouch/press");
    return true;
}

bool readMap(Reader& r, const json& j, const std::string& at, MapDef& m) {
    if (!j.is_object()) return r.fail(at, "an action map object");
    if (!r.str(j, "name", at, m.name, true) || !r.str(j, "id", at, m.id)) return false;
    auto acts = j.find("actions");
    if (acts == j.end() || !acts->is_array()) return r.fail(at + "/actions", "an array of actions");
    for (std::size_t i = 0; i < acts->size(); ++i) {
        const std::string p = at + "/actions/" + std::to_string(i);
        ActionDef a;
        if (!readAction(r, (*acts)[i], p, a)) return false;
        if (findActionIndex(m, a.name) >= 0)
            return r.fail(p + "/name", "a name no other action of the map has");
        m.actions.push_back(std::move(a));
    }
    auto binds = j.find("bindings");
    if (binds == j.end()) return true;
    if (!binds->is_array()) return r.fail(at + "/bindings", "an array of bindings");
    int composite = -1;
    for (std::size_t i = 0; i < binds->size(); ++i) {
        const std::string p = at + "/bindings/" + std::to_string(i);
        BindingDef b;
        if (!readBinding(
                r, (*binds)[i], p, m, b,
                composite >= 0 ? &m.bindings[static_cast<std::size_t>(composite)] : nullptr))
            return false;
        if (b.isComposite)
            composite = static_cast<int>(m.bindings.size());
        else if (!b.isPartOfComposite)
            composite = -1;
        m.bindings.push_back(std::move(b));
    }
    return true;
}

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
        return r.fail(where, "a device <Keyboard>, <Mouse> or <Touchscreen>");
    return true;
}

bool readControlScheme(Reader& r, const json& j, const std::string& at,
                       platform::InputControlScheme& s) {
    if (!j.is_object()) return r.fail(at, "a control scheme object");
    if (!r.str(j, "name", at, s.name, true) || !r.str(j, "bindingGroup", at, s.bindingGroup))
        return false;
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

platform::InputBinding gameView(const BindingDef& b) {
    platform::InputBinding v;
    v.name = b.name;
    v.id = b.id;
    v.path = b.path;
    v.interactions = b.interactions;
    v.processors = b.processors;
    v.groups = b.groups;
    v.action = b.action;
    v.isComposite = b.isComposite;
    v.isPartOfComposite = b.isPartOfComposite;
    return v;
}

}  // namespace

bool parseActionsDef(std::string_view text, std::string_view file, ActionsDef& out,
                     std::string* error) {
    Reader r(file, error);
    json root;
    if (!inputload::parseVersionedRoot(text, r, root)) return false;
    out = ActionsDef{};
    if (!r.str(root, "name", "", out.name)) return false;
    auto maps = root.find("maps");
    if (maps == root.end() || !maps->is_array()) return r.fail("/maps", "an array of action maps");
    for (std::size_t i = 0; i < maps->size(); ++i) {
        const std::string p = "/maps/" + std::to_string(i);
        MapDef m;
        if (!readMap(r, (*maps)[i], p, m)) return false;
        for (const MapDef& o : out.maps)
            if (equalsIgnoringCase(o.name, m.name))
                return r.fail(p + "/name", "a name no other map has");
        out.maps.push_back(std::move(m));
    }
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
    for (MapDef& m : out.maps) {
        m.firstBinding = static_cast<int>(out.bindings.size());
        for (const BindingDef& b : m.bindings) out.bindings.push_back(gameView(b));
    }
    return true;
}

// ---------------------------------------------------------------------------------------
namespace {
struct Store {
    std::map<std::string, std::unique_ptr<ActionAsset>, std::less<>> byPath;
};
Store& store() {
    static Store s;
    return s;
}
}  // namespace

const ActionAsset* loadInputActions(const std::string& path, std::string* error) {
    Store& s = store();
    if (auto it = s.byPath.find(path); it != s.byPath.end()) return it->second.get();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": /: a readable file";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto def = std::make_shared<ActionsDef>();
    if (!parseActionsDef(text.str(), path, *def, error)) return nullptr;
    auto asset = std::make_unique<ActionAsset>(std::move(def));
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

std::unique_ptr<InputActionAsset> InputActionAsset::parse(std::string_view text,
                                                          std::string_view file,
                                                          std::string* error) {
    auto def = std::make_shared<runtime::ActionsDef>();
    std::string err;
    if (!runtime::parseActionsDef(text, file, *def, &err)) {
        if (error) *error = err;
        return nullptr;
    }
    return std::make_unique<runtime::ActionAsset>(std::move(def));
}

}  // namespace platform
