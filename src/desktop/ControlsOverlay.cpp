/*
 * Turns the player's input bindings into a list a person can read and shows it in an ImGui window.
 * buildControlsSheet() finds the player, walks the maps and actions of its input asset and, for
 * one device family (gamepad, touch, or keyboard and mouse), joins each action's bindings and
 * gestures into a line. The helpers before it turn control paths, interactions and action names
 * into words, with small tables for the game's own actions. draw() keeps the last sheet while the
 * overlay stays open and rebuilds it when the pad or touch choice changes.
 */
#include "desktop/ControlsOverlay.h"

#include <imgui.h>

#include <cctype>
#include <string_view>

#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"
#include "runtime/input/LoadText.h"

namespace desktop {

namespace {

using runtime::inputload::equalsIgnoringCase;

// "leftArrow" -> "left arrow"
std::string words(std::string_view name) {
    std::string out;
    for (char c : name) {
        // No space goes before a leading capital, so "Hold" gives "hold". The cast matters because
        // the cctype functions are undefined for negative char values.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// A control path as a player reads it: "<Keyboard>/a" -> "A", "<Keyboard>/leftArrow" ->
// "Left arrow", "<Mouse>/leftButton" -> "Left mouse button".
std::string controlLabel(std::string_view path) {
    const auto close = path.find(">/");
    // A path without a "<Device>/" head is shown as it stands. For "<Keyboard>/a", close is 9, so
    // the device is the 8 characters from 1 and the control starts at 11.
    if (path.empty() || path.front() != '<' || close == std::string_view::npos)
        return std::string(path);
    const std::string_view device = path.substr(1, close - 1), control = path.substr(close + 2);
    if (equalsIgnoringCase(device, "Keyboard")) {
        if (control.size() == 1) return std::string(1, static_cast<char>(std::toupper(control[0])));
        return capitalised(words(control));
    }
    if (equalsIgnoringCase(device, "Mouse")) {
        std::string w = words(control);
        // Only a trailing " button" (7 characters) gets the extra word: in "left button" it is
        // found at 4, and 4 + 7 is the full length 11. Other mouse controls keep their plain
        // words.
        if (const auto at = w.rfind(" button"); at != std::string::npos && at + 7 == w.size())
            w.insert(at, " mouse");
        return capitalised(w);
    }
    if (equalsIgnoringCase(device, "Gamepad")) {
        // "buttonSouth" -> "South button", "dpad/left" -> "D-pad left", "leftStick/up" ->
        // "Left stick up".
        if (control.size() > 6 && equalsIgnoringCase(control.substr(0, 6), "button"))
            return capitalised(words(control.substr(6))) + " button";
        std::string out;
        // Takes one part per slash. Without a slash, substr() runs to the end and rest becomes
        // empty, which ends the loop.
        for (std::string_view rest = control; !rest.empty();) {
            const auto slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            if (!out.empty()) out += ' ';
            out += equalsIgnoringCase(part, "dpad") ? "d-pad" : words(part);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        return capitalised(out);
    }
    // Any other device keeps its name in front, and slashes stay in the text:
    // "<Touchscreen>/primaryTouch/tap" gives "Touchscreen primary touch/tap".
    return capitalised(words(device)) + " " + words(control);
}

// How a binding's interactions change what the player does: "" for a plain press.
std::string interactionLabel(std::string_view interactions) {
    // An empty list skips the loop and gives "", while a Press that is spelled out still gets a
    // label.
    std::string out;
    while (!interactions.empty()) {
        const auto comma = interactions.find(',');
        std::string_view one = interactions.substr(0, comma);
        interactions =
            comma == std::string_view::npos ? std::string_view{} : interactions.substr(comma + 1);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        // Drops the parameters: "Hold(duration=0.4)" gives "Hold". Without a bracket, find()
        // returns npos and the whole piece is the kind.
        const std::string_view kind = one.substr(0, one.find('('));
        std::string label;
        if (equalsIgnoringCase(kind, "Tap")) {
            label = "tap";
        } else if (equalsIgnoringCase(kind, "Hold")) {
            label = "hold";
        } else if (equalsIgnoringCase(kind, "Press")) {
            // behavior 0 acts on the press, 1 on the release, 2 on both.
            if (one.find("behavior=1") != std::string_view::npos)
                label = "on release";
            else if (one.find("behavior=2") != std::string_view::npos)
                label = "press and release";
            else
                label = "press";
        } else {
            // An interaction with no wording here shows its own name in lower-case words, such as
            // "slow tap" for "SlowTap".
            label = words(kind);
        }
        if (!out.empty()) out += ", ";
        out += label;
    }
    return out;
}

// What the player's actions are called on the sheet; an action the game adds later shows
// under its own name until it is given one here.
std::string actionLabel(std::string_view action) {
    // Matched without regard to case. gestureFor() keys its table by the same action names, so a
    // renamed action has to change in both.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"movement", "Walk"},
        {"jump", "Jump"},
        {"climb", "Climb"},
        {"Pull", "Grab a crate (touch it first)"},
        {"pulloff", "Let go of the crate"},
        {"onCrounch", "Crouch / stand up"},
        {"interact", "Interact"},
    };
    for (const auto& [name, label] : kNames)
        if (equalsIgnoringCase(name, action)) return std::string(label);
    // For example, an action called "openMap" shows as "Open map".
    return capitalised(words(action));
}

// The recognizer's gesture for each action it drives; actions it has no gesture for keep
// only their bindings on the touch sheet.
std::string_view gestureFor(std::string_view action) {
    static constexpr std::pair<std::string_view, std::string_view> kGestures[] = {
        {"movement", "drag sideways (walks while the finger stays down)"},
        {"jump", "swipe up"},
        {"climb", "swipe up at a climbable block or a ledge"},
        {"Pull", "hold a finger still beside the crate, then drag"},
        {"pulloff", "lift the finger"},
        {"onCrounch", "swipe down (again to stand up)"},
        {"interact", "tap"},
    };
    // The returned view points at a string literal, so it stays valid after the call. No match
    // gives an empty view, which the caller tests for.
    for (const auto& [name, gesture] : kGestures)
        if (equalsIgnoringCase(name, action)) return gesture;
    return {};
}

// The first live, active object tagged "Player" wins, in the order of world.objects(). Templates
// are passed over, and null means the scene has no such player.
platform::GameObject* findPlayer(runtime::World& world) {
    for (platform::GameObject* go : world.objects())
        if (!go->isTemplate() && go->alive() && go->activeInHierarchy() && go->compareTag("Player"))
            return go;
    return nullptr;
}

// Whether the player's touch adapter moves it (its "useMobileInput" switch).
bool touchMovementOn(const platform::GameObject& player) {
    for (platform::Component* c : player.components()) {
        auto* b = dynamic_cast<platform::Behaviour*>(c);
        // The adapter is recognised by its type name and its switch by field name, so renaming
        // either makes this return false and the touch sheet stops appearing.
        if (!b || !c->alive() || !b->enabled() || c->type().name != "MobileInputAdapter") continue;
        for (const platform::FieldInfo& f : c->type().fields)
            if (f.name == "useMobileInput" && f.kind == platform::FieldKind::Bool)
                return *static_cast<bool*>(f.address(static_cast<void*>(c)));
    }
    return false;
}

// The map's own device list replaces the asset's rather than adding to it. No list on either
// allows every device, but a list that is present and empty allows none.
bool deviceAllowed(const platform::InputActionAsset& asset, const platform::InputActionMap& map,
                   std::string_view path) {
    const auto& allowed = map.devices() ? map.devices() : asset.devices();
    if (!allowed) return true;
    for (platform::InputDeviceKind d : *allowed) {
        // The closing bracket is part of the prefix, so a device whose name merely begins the same
        // way does not match.
        const std::string prefix = "<" + std::string(platform::inputDeviceName(d)) + ">";
        if (path.size() >= prefix.size() &&
            equalsIgnoringCase(path.substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

bool onDevice(std::string_view path, std::string_view device) {
    const std::string prefix = "<" + std::string(device) + ">";
    return path.size() >= prefix.size() &&
           equalsIgnoringCase(path.substr(0, prefix.size()), prefix);
}

// The bindings of one action on the wanted devices, as "A / D, Left arrow / Right arrow".
std::string bindingsOf(const platform::InputActionAsset& asset, const platform::InputActionMap& map,
                       std::string_view action, bool touch, bool pad) {
    // The device lists are applied first, then one family is chosen. pad wins over touch, and with
    // neither set both keyboard and mouse bindings count.
    const auto wanted = [&](std::string_view path) {
        if (!deviceAllowed(asset, map, path)) return false;
        if (pad) return onDevice(path, "Gamepad");
        return touch ? onDevice(path, "Touchscreen")
                     : onDevice(path, "Keyboard") || onDevice(path, "Mouse");
    };
    std::string out;
    const auto add = [&](const std::string& text) {
        if (text.empty()) return;
        if (!out.empty()) out += ", ";
        out += text;
    };
    const std::span<const platform::InputBinding> all = map.bindings();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const platform::InputBinding& b = all[i];
        // Parts are skipped here because the composite before them has already collected them.
        if (b.isCompositePart || !equalsIgnoringCase(b.action, action)) continue;
        if (b.isComposite) {
            // Its parts follow it: "A / D".
            std::string parts;
            // A composite's parts are the unbroken run of part bindings right after it, so the
            // order of the list matters. With parts A, D and a gamepad stick, the keyboard sheet
            // shows "A / D".
            for (std::size_t j = i + 1; j < all.size() && all[j].isCompositePart; ++j) {
                if (!wanted(all[j].path)) continue;
                if (!parts.empty()) parts += " / ";
                parts += controlLabel(all[j].path);
            }
            // When no part is on a wanted device, parts is still empty and add() drops it, so no
            // stray comma appears.
            add(parts);
            continue;
        }
        if (!wanted(b.path)) continue;
        std::string text = controlLabel(b.path);
        // A binding to E with a Hold interaction reads "E (hold)".
        if (const std::string how = interactionLabel(b.interactions); !how.empty())
            text += " (" + how + ")";
        add(text);
    }
    return out;
}

}  // namespace

ControlsSheet buildControlsSheet(runtime::World& world, bool pad) {
    ControlsSheet sheet;
    platform::GameObject* player = findPlayer(world);
    // Without a player, a PlayerInput or an asset the sheet goes back with found unset, which
    // draw() reports as a message and tries again.
    if (!player) return sheet;
    auto* input = player->getComponent<platform::PlayerInput>();
    platform::InputActionAsset* asset = input ? input->actions() : nullptr;
    if (!asset) return sheet;
    sheet.found = true;
    sheet.pad = pad;
    // pad and touch are never both set, so a gamepad sheet ignores the player's touch switch.
    sheet.touch = !pad && touchMovementOn(*player);
    for (int m = 0; m < asset->mapCount(); ++m) {
        const platform::InputActionMap& map = asset->map(m);
        for (int a = 0; a < map.actionCount(); ++a) {
            const std::string_view name = map.action(a).name();
            std::string how = bindingsOf(*asset, map, name, sheet.touch, sheet.pad);
            if (sheet.touch) {
                std::string gesture(gestureFor(name));
                // The gesture comes first and touchscreen bindings follow. The comma is added only
                // when both exist.
                if (!gesture.empty() && !how.empty()) gesture += ", ";
                how = gesture + how;
            }
            // An action with neither a binding on this device family nor a gesture gets no line.
            if (!how.empty()) sheet.lines.push_back({actionLabel(name), how});
        }
    }
    // The weapons and the pause read the pad themselves, not through actions of the asset.
    if (sheet.pad) {
        // These lines are fixed text, so they must be changed by hand if the pad controls change.
        sheet.lines.push_back({"Next weapon (once picked up)", "Right shoulder"});
        sheet.lines.push_back({"Swing the wrench / fire the gun", "Right trigger"});
        sheet.lines.push_back({"Pause / resume", "Start"});
    }
    return sheet;
}

void ControlsOverlay::firstLaunch() {
    // Only the key's presence counts, not its value; once it is stored, later calls leave the
    // overlay as it is.
    if (platform::Prefs::hasKey(kShownKey)) return;
    open = true;
    platform::Prefs::setInt(kShownKey, 1);
    // Saved at once, so the list does not open by itself again even if this run ends badly.
    platform::Prefs::save();
}

void ControlsOverlay::draw(runtime::World& world, bool pad) {
    // Cleared before the early return, so a closed overlay does not go on reporting the mouse over
    // it.
    hovered_ = false;
    if (!open) {
        // Forgetting the sheet on close makes the next opening build a fresh one, for whatever
        // scene is then loaded.
        built_ = false;
        return;
    }
    // Built when opened, and again when the movement source changes under it.
    if (!built_ || !sheet_.found || pad != sheet_.pad) {
        sheet_ = buildControlsSheet(world, pad);
        built_ = true;
    } else if (platform::GameObject* p = findPlayer(world);
               p && !pad && touchMovementOn(*p) != sheet_.touch) {
        sheet_ = buildControlsSheet(world, pad);
    }
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // The pivot (1, 0) places the window's top right corner, 10 pixels in from the viewport's. In
    // a viewport 1280 wide starting at 0, the right edge sits at 1270 however wide the list grows.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - 10, vp->Pos.y + 10), ImGuiCond_Always,
                            ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.85f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    // The title bar's close button clears open through this pointer, and the next draw() then
    // drops the sheet.
    if (ImGui::Begin("Controls (H)", &open, flags)) {
        hovered_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows);
        if (!sheet_.found) {
            ImGui::TextUnformatted("No player with input actions in this scene.");
        } else {
            ImGui::TextUnformatted(sheet_.pad     ? "Gamepad"
                                   : sheet_.touch ? "Touch (the left mouse button is a finger)"
                                                  : "Keyboard and mouse");
            ImGui::Separator();
            // EndTable() may be called only when BeginTable() returned true, so it stays inside
            // this block.
            if (ImGui::BeginTable("controls", 2, ImGuiTableFlags_SizingFixedFit)) {
                for (const ControlLine& l : sheet_.lines) {
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    // Unformatted text is shown literally, so a '%' in an action name or control
                    // path is not taken for a format code.
                    ImGui::TextUnformatted(l.what.c_str());
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(l.how.c_str());
                }
                ImGui::EndTable();
            }
        }
        ImGui::Separator();
        ImGui::TextUnformatted(
            "H  this list    F1  inspector    F2  trigger volumes    Alt+Enter  fullscreen");
        ImGui::TextUnformatted("Close the window to quit");
    }
    // ImGui needs End() after every Begin(), even one that returned false, so this stays outside
    // the if.
    ImGui::End();
}

}  // namespace desktop
