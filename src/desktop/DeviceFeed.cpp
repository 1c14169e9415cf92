/*
 * Turns SDL events into input queued on runtime::inputDevices() and, when a recorder is set,
 * appends the same change to it with its frame number. Events enter through handle, which drops
 * what is blocked or changes nothing, converts names and coordinates, and passes the rest to the
 * queue helpers. The held keys, buttons, fingers and pad axes kept along the way let releaseAll
 * undo whatever is still down. setSizes has to run before mouse and touch events, since their
 * positions are scaled by its sizes. Recorded events stay in memory until Recorder::save writes
 * them out as JSON.
 */
#include "desktop/DeviceFeed.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "runtime/input/Devices.h"

namespace desktop {

// Returns null for a key the game has no name for; handle drops such a key before marking it held.
// The three range checks rely on SDL numbering its letters, digits and F1 to F12 without gaps.
const char* keyNameOf(SDL_Scancode c) {
    // By position on the keyboard, so the game's keys stay put on every layout.
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                          "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                          "s", "t", "u", "v", "w", "x", "y", "z"};
    // SDL places 0 after 9, as on the keyboard's top row, so "0" is the last entry (index 9) and
    // not the first.
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    static const char* const fkeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                        "f7", "f8", "f9", "f10", "f11", "f12"};
    if (c >= SDL_SCANCODE_A && c <= SDL_SCANCODE_Z) return letters[c - SDL_SCANCODE_A];
    if (c >= SDL_SCANCODE_1 && c <= SDL_SCANCODE_0) return digits[c - SDL_SCANCODE_1];
    if (c >= SDL_SCANCODE_F1 && c <= SDL_SCANCODE_F12) return fkeys[c - SDL_SCANCODE_F1];
    switch (c) {
        case SDL_SCANCODE_SPACE:
            return "space";
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return "enter";
        case SDL_SCANCODE_ESCAPE:
            return "escape";
        case SDL_SCANCODE_TAB:
            return "tab";
        case SDL_SCANCODE_BACKSPACE:
            return "backspace";
        case SDL_SCANCODE_DELETE:
            return "delete";
        case SDL_SCANCODE_INSERT:
            return "insert";
        case SDL_SCANCODE_HOME:
            return "home";
        case SDL_SCANCODE_END:
            return "end";
        case SDL_SCANCODE_PAGEUP:
            return "pageUp";
        case SDL_SCANCODE_PAGEDOWN:
            return "pageDown";
        case SDL_SCANCODE_CAPSLOCK:
            return "capsLock";
        case SDL_SCANCODE_LSHIFT:
            return "leftShift";
        case SDL_SCANCODE_RSHIFT:
            return "rightShift";
        case SDL_SCANCODE_LCTRL:
            return "leftCtrl";
        case SDL_SCANCODE_RCTRL:
            return "rightCtrl";
        case SDL_SCANCODE_LALT:
            return "leftAlt";
        case SDL_SCANCODE_RALT:
            return "rightAlt";
        case SDL_SCANCODE_UP:
            return "upArrow";
        case SDL_SCANCODE_DOWN:
            return "downArrow";
        case SDL_SCANCODE_LEFT:
            return "leftArrow";
        case SDL_SCANCODE_RIGHT:
            return "rightArrow";
        case SDL_SCANCODE_MINUS:
            return "minus";
        case SDL_SCANCODE_EQUALS:
            return "equals";
        case SDL_SCANCODE_COMMA:
            return "comma";
        case SDL_SCANCODE_PERIOD:
            return "period";
        case SDL_SCANCODE_SLASH:
            return "slash";
        case SDL_SCANCODE_BACKSLASH:
            return "backslash";
        case SDL_SCANCODE_SEMICOLON:
            return "semicolon";
        case SDL_SCANCODE_APOSTROPHE:
            return "quote";
        case SDL_SCANCODE_GRAVE:
            return "backquote";
        case SDL_SCANCODE_LEFTBRACKET:
            return "leftBracket";
        case SDL_SCANCODE_RIGHTBRACKET:
            return "rightBracket";
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------

namespace {
// Pixel positions keep two decimals: enough for any screen, short in the file.
double pixel(float v) {
    // For example, 12.346 becomes 12.35. Stick and trigger values go through here too, so they
    // move in steps of a hundredth.
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}
}  // namespace

// The Recorder methods append one JSON object each, in call order, and each puts the frame first.
// A list made only of pairs that start with a string becomes an object, while the two bare numbers
// of a position become an array.
void Recorder::key(int frame, const char* name, bool down) {
    events_.push_back({{"frame", frame}, {"kind", "key"}, {"key", name}, {"down", down}});
}
void Recorder::mouseButton(int frame, int button, bool down, float x, float y) {
    events_.push_back({{"frame", frame},
                       {"kind", "mouse"},
                       {"button", button},
                       {"down", down},
                       {"pos", {pixel(x), pixel(y)}}});
}
void Recorder::mouseMove(int frame, float x, float y) {
    events_.push_back({{"frame", frame}, {"kind", "mouseMove"}, {"pos", {pixel(x), pixel(y)}}});
}
void Recorder::touch(int frame, int finger, const char* phase, float x, float y) {
    events_.push_back({{"frame", frame},
                       {"kind", "touch"},
                       {"id", finger},
                       {"phase", phase},
                       {"pos", {pixel(x), pixel(y)}}});
}
// UI events share the kind "ui": this one carries a "value", while a click carries "click"
// instead.
void Recorder::uiValue(int frame, const std::string& path, const nlohmann::json& value) {
    events_.push_back({{"frame", frame}, {"kind", "ui"}, {"path", path}, {"value", value}});
}
void Recorder::uiClick(int frame, const std::string& path) {
    events_.push_back({{"frame", frame}, {"kind", "ui"}, {"path", path}, {"click", true}});
}

void Recorder::padButton(int frame, const char* name, bool down) {
    events_.push_back({{"frame", frame}, {"kind", "pad"}, {"pad", name}, {"down", down}});
}
void Recorder::padStick(int frame, const char* side, float x, float y) {
    events_.push_back(
        {{"frame", frame}, {"kind", "stick"}, {"stick", side}, {"value", {pixel(x), pixel(y)}}});
}
void Recorder::padTrigger(int frame, const char* side, float value) {
    events_.push_back(
        {{"frame", frame}, {"kind", "trigger"}, {"trigger", side}, {"value", pixel(value)}});
}
// Both plugging in and unplugging are recorded. A false here stands for the release of everything
// the pad held, as no separate button or stick events are written for that.
void Recorder::padConnected(int frame, bool connected) {
    events_.push_back({{"frame", frame}, {"kind", "padConnected"}, {"padConnected", connected}});
}

std::string Recorder::save(const std::string& path) const {
    // The explicit array() makes a run without input save "events" as an empty list; a plain {}
    // would be written as null.
    nlohmann::json doc = {{"version", 1}, {"events", nlohmann::json::array()}};
    for (const auto& e : events_) doc["events"].push_back(e);
    std::ofstream out(path);
    out << doc.dump(1) << "\n";
    // Closing flushes the buffer, so the check after it also catches a write that fails late, such
    // as on a full disk. A file that could not be opened fails the same check.
    out.close();
    if (!out) return "cannot write the recording to " + path;
    return {};
}

// ---------------------------------------------------------------------------------------

platform::PadButton padButtonOf(SDL_GameControllerButton b) {
    using platform::PadButton;
    // Buttons are mapped by where they sit, not by their letter: SDL's A is the bottom one of the
    // four, hence South. Count doubles as "no such button", and callers must test for it.
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Select;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStickPress;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Count;  // the guide button is the system's
    }
}

DeviceFeed::~DeviceFeed() {
    // pad_ points to one of these controllers, so it needs no close of its own.
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// Takes SDL's device index, which is good only for opening the device; later events name the pad
// by its instance id. Joysticks without a controller mapping are ignored.
void DeviceFeed::controllerAdded(int deviceIndex, int frame) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts the opens of a device and hands back the same pointer for a second one, so the
    // extra close only takes back that count and the first handle stays usable.
    for (SDL_GameController* open : controllers_)
        if (open == c || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) {
            SDL_GameControllerClose(c);  // told twice (at start-up): opened once is enough
            return;
        }
    // Newest last, which controllerRemoved relies on when it picks a successor.
    controllers_.push_back(c);
    // The pad just plugged in drives the game; the one before lets go of what it held.
    if (pad_) releasePad(frame);
    pad_ = c;
    padId_ = id;
    // Comes after the old pad's releasePad, so the game sees a disconnect and then a connect,
    // never two connects in a row.
    runtime::inputDevices().queuePadConnected(true);
    if (recorder) recorder->padConnected(frame, true);
}

// Takes an instance id, unlike controllerAdded. Does nothing for an id that is not among the open
// controllers.
void DeviceFeed::controllerRemoved(SDL_JoystickID id, int frame) {
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers_[i])) != id) continue;
        SDL_GameControllerClose(controllers_[i]);
        controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
        // A spare pad was unplugged: the active one keeps playing, and the game is told nothing.
        if (id != padId_) return;
        releasePad(frame);
        // The handle was closed above, so it must not stay reachable; with pad_ null, handle
        // ignores button and axis events.
        pad_ = nullptr;
        padId_ = -1;
        // The most recently added of the remaining pads takes over. With pads A, B and C plugged
        // in that order, losing C hands the game to B.
        if (!controllers_.empty()) {
            pad_ = controllers_.back();
            padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
            runtime::inputDevices().queuePadConnected(true);
            if (recorder) recorder->padConnected(frame, true);
        }
        return;
    }
}

// Unplugged as far as the game knows: it releases the buttons and centres the axes itself.
void DeviceFeed::releasePad(int frame) {
    // Cleared without queueing single releases, because the disconnect below covers them. The next
    // pad shares these arrays and has to start from nothing held.
    for (bool& held : padHeld_) held = false;
    for (float& a : padAxes_) a = 0;
    runtime::inputDevices().queuePadConnected(false);
    if (recorder) recorder->padConnected(frame, false);
}

// Stick 0 reads axes 0 and 1, stick 1 reads axes 2 and 3. Both axes are sent even if only one
// changed, as a recorded stick event holds the pair. The caller updates padAxes_ first.
void DeviceFeed::queuePadStick(int frame, int stick) {
    const float x = padAxes_[stick * 2], y = padAxes_[stick * 2 + 1];
    runtime::inputDevices().queuePadAxis(
        stick == 0 ? runtime::PadAxis::LeftX : runtime::PadAxis::RightX, x);
    runtime::inputDevices().queuePadAxis(
        stick == 0 ? runtime::PadAxis::LeftY : runtime::PadAxis::RightY, y);
    if (recorder) recorder->padStick(frame, stick == 0 ? "left" : "right", x, y);
}

void DeviceFeed::setSizes(int dw, int dh, int ww, int wh) {
    // At least 1 each, because px and pyUp divide by the window size and a window may report 0.
    drawW_ = std::max(dw, 1), drawH_ = std::max(dh, 1);
    winW_ = std::max(ww, 1), winH_ = std::max(wh, 1);
}

// Rounded as the recording stores them, so a replay queues exactly what the game saw.
float DeviceFeed::px(float wx) const {
    // Window units and drawable pixels differ on high-density displays: with a 1280 wide window
    // and a 2560 wide drawable, x = 100 becomes 200.
    return static_cast<float>(pixel(wx * static_cast<float>(drawW_) / static_cast<float>(winW_)));
}
// Also flips the axis, as SDL counts from the top and the game from the bottom: with a 720 high
// window and a 1440 high drawable, y = 100 becomes 1440 - 200 = 1240.
float DeviceFeed::pyUp(float wy) const {
    return static_cast<float>(pixel(static_cast<float>(drawH_) -
                                    wy * static_cast<float>(drawH_) / static_cast<float>(winH_)));
}

// Maps SDL's finger id to a small index that serves as the game's finger id. Entries are marked
// unused but never erased, so the index of a finger still down does not shift.
int DeviceFeed::fingerSlot(std::int64_t sdl, bool allocate) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].used && fingers_[i].sdl == sdl) return static_cast<int>(i);
    // Only a touch that begins may take a slot. Motion or lifting of a finger whose start was
    // blocked, or that releaseAll already ended, gets -1 and is dropped.
    if (!allocate) return -1;
    // The lowest free id, as phones number fingers.
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (!fingers_[i].used) {
            // With fingers 0 and 1 down, lifting 0 frees its slot and the next touch becomes 0
            // again. The caller fills in the position.
            fingers_[i] = {sdl, true, 0, 0};
            return static_cast<int>(i);
        }
    fingers_.push_back({sdl, true, 0, 0});
    return static_cast<int>(fingers_.size() - 1);
}

// The block flags stop only new presses and touches; releases, pointer motion and pad input pass
// regardless. The caller sets them while the inspector or other UI wants the input.
void DeviceFeed::handle(const SDL_Event& e, int frame, bool blockKeys, bool blockMouse) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Scancode sc = e.key.keysym.scancode;
            // The range check guards the index into keyHeld_; auto-repeat is not a new press for
            // the game.
            if (sc < 0 || sc >= SDL_NUM_SCANCODES || e.key.repeat) return;
            const bool down = e.type == SDL_KEYDOWN;
            // A release always reaches the game, so no key stays held behind the inspector.
            if (down && blockKeys) return;
            // Only changes go on. A release whose press was blocked, or that releaseAll has
            // already sent, ends here.
            if (keyHeld_[sc] == down) return;
            const char* name = keyNameOf(sc);
            // Leaves before keyHeld_ is set, so a key marked held has a name and releaseAll can
            // look it up without a null.
            if (!name) return;
            keyHeld_[sc] = down;
            // Only a press switches the source; letting go of a key after moving to another device
            // does not switch it back.
            if (down) source_ = Source::Keyboard;
            queueKey(frame, name, down);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the touch events say it
            source_ = Source::Mouse;
            mouseX_ = px(static_cast<float>(e.motion.x));
            mouseY_ = pyUp(static_cast<float>(e.motion.y));
            queueMove(frame, mouseX_, mouseY_);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            // The game numbers left, right and middle as 0, 1 and 2, whereas SDL has middle before
            // right. Extra side buttons give -1 and are ignored.
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b < 0) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down && blockMouse) return;
            if (buttonHeld_[b] == down) return;
            buttonHeld_[b] = down;
            source_ = Source::Mouse;
            // Kept as well as sent, since releaseAll needs a position for the releases it makes
            // up.
            mouseX_ = px(static_cast<float>(e.button.x));
            mouseY_ = pyUp(static_cast<float>(e.button.y));
            queueButton(frame, b, down, mouseX_, mouseY_);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Normalized 0..1 from the top-left; the game wants pixels from the bottom-left.
            const float x = static_cast<float>(pixel(e.tfinger.x * static_cast<float>(drawW_)));
            // On a drawable 1080 high, a touch at 0.25 from the top lands at 0.75 * 1080 = 810
            // from the bottom.
            const float y =
                static_cast<float>(pixel((1.0f - e.tfinger.y) * static_cast<float>(drawH_)));
            const bool began = e.type == SDL_FINGERDOWN;
            if (began && blockMouse) return;
            const int slot = fingerSlot(static_cast<std::int64_t>(e.tfinger.fingerId), began);
            if (slot < 0) return;
            source_ = Source::Touch;
            Finger& f = fingers_[static_cast<std::size_t>(slot)];
            f.x = x, f.y = y;
            // Frees the slot for the next touch; the index is still valid for the "ended" event
            // queued below.
            if (e.type == SDL_FINGERUP) f.used = false;
            // The numbers index the phase names in queueTouch: 0 began, 1 moved, 3 ended.
            // Stationary (2) is not sent from here.
            queueTouch(frame, slot, began ? 0 : e.type == SDL_FINGERUP ? 3 : 1, x, y);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            controllerAdded(e.cdevice.which, frame);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(e.cdevice.which, frame);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Other controllers may be open too, but only the active one plays.
            if (!pad_ || e.cbutton.which != padId_) return;
            const platform::PadButton b =
                padButtonOf(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            // Count is no real button and must not be used as an index into padHeld_.
            if (b == platform::PadButton::Count) return;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            bool& held = padHeld_[static_cast<int>(b)];
            if (held == down) return;
            held = down;
            if (down) source_ = Source::Pad;
            runtime::inputDevices().queuePadButton(b, down);
            if (recorder) recorder->padButton(frame, platform::padButtonName(b).data(), down);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!pad_ || e.caxis.which != padId_) return;
            const int axis = e.caxis.axis;
            // padAxes_ is used with six entries: two per stick, then the two triggers.
            if (axis < 0 || axis >= 6) return;
            // SDL's order is left x, left y, right x, right y, then the triggers; its y grows
            // downward. Two decimals, as the recording keeps them.
            float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            // (0 - v rather than -v: a centred stick is +0, not -0, in the recording.)
            if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY)
                v = 0.0f - v;
            // A raw 16384 gives 0.50002 and is kept as 0.5; a raw -32768 gives just under -1 and
            // was clamped to -1.
            v = static_cast<float>(pixel(v));
            // Jitter that rounds to the same hundredth queues and records nothing.
            if (v == padAxes_[axis]) return;
            padAxes_[axis] = v;
            // A stick drifting inside the dead zone is still passed on, but it does not take the
            // source away from the keyboard, mouse or touch.
            if (std::abs(v) >= platform::kPadDeadZone) source_ = Source::Pad;
            if (axis < 4) {
                // Axes 0 and 1 halve to stick 0, axes 2 and 3 to stick 1.
                queuePadStick(frame, axis / 2);
            } else {
                runtime::inputDevices().queuePadAxis(
                    axis == 4 ? runtime::PadAxis::LeftTrigger : runtime::PadAxis::RightTrigger, v);
                if (recorder) recorder->padTrigger(frame, axis == 4 ? "left" : "right", v);
            }
            return;
        }
        default:
            return;
    }
}

// Lets go of everything held, through the same queues and recorder as real input, so a replay
// releases at the same frame. Each state is cleared as it is sent, so the real release arriving
// later is dropped as no change. The source stays as it was.
void DeviceFeed::releaseAll(int frame) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (keyHeld_[sc]) {
            keyHeld_[sc] = false;
            queueKey(frame, keyNameOf(static_cast<SDL_Scancode>(sc)), false);
        }
    for (int b = 0; b < 3; ++b)
        if (buttonHeld_[b]) {
            buttonHeld_[b] = false;
            // No event supplies a position here, so the last known pointer position is used.
            queueButton(frame, b, false, mouseX_, mouseY_);
        }
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].used) {
            fingers_[i].used = false;
            queueTouch(frame, static_cast<int>(i), 3, fingers_[i].x, fingers_[i].y);
        }
    // The pad stays plugged in; what it held is let go.
    for (int b = 0; b < platform::kPadButtonCount; ++b)
        if (padHeld_[b]) {
            padHeld_[b] = false;
            const auto button = static_cast<platform::PadButton>(b);
            runtime::inputDevices().queuePadButton(button, false);
            if (recorder) recorder->padButton(frame, platform::padButtonName(button).data(), false);
        }
    for (int stick = 0; stick < 2; ++stick)
        if (padAxes_[stick * 2] != 0 || padAxes_[stick * 2 + 1] != 0) {
            // Zeroed before the call because queuePadStick reads its values from padAxes_.
            padAxes_[stick * 2] = padAxes_[stick * 2 + 1] = 0;
            queuePadStick(frame, stick);
        }
    for (int t = 4; t < 6; ++t)
        if (padAxes_[t] != 0) {
            padAxes_[t] = 0;
            runtime::inputDevices().queuePadAxis(
                t == 4 ? runtime::PadAxis::LeftTrigger : runtime::PadAxis::RightTrigger, 0);
            if (recorder) recorder->padTrigger(frame, t == 4 ? "left" : "right", 0);
        }
}

void DeviceFeed::queueKey(int frame, const char* name, bool down) {
    platform::Key k = platform::keyFromName(name);
    // A name the platform does not know is neither queued nor recorded, which keeps the recording
    // equal to what the game received.
    if (k == platform::Key::None) return;
    runtime::inputDevices().queueKey(k, down);
    if (recorder) recorder->key(frame, name, down);
}

void DeviceFeed::queueButton(int frame, int button, bool down, float x, float y) {
    // The move goes first so the button changes at its own position. The recording needs no
    // separate move, as its mouse event carries the position.
    runtime::inputDevices().queueMouseMove({x, y});
    runtime::inputDevices().queueMouseButton(button, down);
    if (recorder) recorder->mouseButton(frame, button, down, x, y);
}

void DeviceFeed::queueMove(int frame, float x, float y) {
    runtime::inputDevices().queueMouseMove({x, y});
    if (recorder) recorder->mouseMove(frame, x, y);
}

void DeviceFeed::queueTouch(int frame, int finger, int phase, float x, float y) {
    static const char* const names[] = {"began", "moved", "stationary", "ended"};
    // The cast relies on TouchPhase being numbered in the order of the names above; phase must be
    // 0 to 3.
    runtime::inputDevices().queueTouch(finger, static_cast<platform::TouchPhase>(phase), {x, y});
    if (recorder) recorder->touch(frame, finger, names[phase], x, y);
}

}  // namespace desktop
