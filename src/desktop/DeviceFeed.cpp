#include "desktop/DeviceFeed.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "runtime/input/Devices.h"

namespace desktop {

const char* keyNameOf(SDL_Scancode c) {
    // By position on the keyboard, so the game's keys stay put on every layout.
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                          "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                          "s", "t", "u", "v", "w", "x", "y", "z"};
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
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}
}  // namespace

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
void Recorder::uiValue(int frame, const std::string& path, const nlohmann::json& value) {
    events_.push_back({{"frame", frame}, {"kind", "ui"}, {"path", path}, {"value", value}});
}
void Recorder::uiClick(int frame, const std::string& path) {
    events_.push_back({{"frame", frame}, {"kind", "ui"}, {"path", path}, {"click", true}});
}

std::string Recorder::save(const std::string& path) const {
    nlohmann::json doc = {{"version", 1}, {"events", nlohmann::json::array()}};
    for (const auto& e : events_) doc["events"].push_back(e);
    std::ofstream out(path);
    out << doc.dump(1) << "\n";
    out.close();
    if (!out) return "cannot write the recording to " + path;
    return {};
}

// ---------------------------------------------------------------------------------------

void DeviceFeed::setSizes(int dw, int dh, int ww, int wh) {
    drawW_ = std::max(dw, 1), drawH_ = std::max(dh, 1);
    winW_ = std::max(ww, 1), winH_ = std::max(wh, 1);
}

// Rounded as the recording stores them, so a replay queues exactly what the game saw.
float DeviceFeed::px(float wx) const {
    return static_cast<float>(pixel(wx * static_cast<float>(drawW_) / static_cast<float>(winW_)));
}
float DeviceFeed::pyUp(float wy) const {
    return static_cast<float>(pixel(static_cast<float>(drawH_) -
                                    wy * static_cast<float>(drawH_) / static_cast<float>(winH_)));
}

int DeviceFeed::fingerSlot(std::int64_t sdl, bool allocate) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].used && fingers_[i].sdl == sdl) return static_cast<int>(i);
    if (!allocate) return -1;
    // The lowest free id, as phones number fingers.
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (!fingers_[i].used) {
            fingers_[i] = {sdl, true, 0, 0};
            return static_cast<int>(i);
        }
    fingers_.push_back({sdl, true, 0, 0});
    return static_cast<int>(fingers_.size() - 1);
}

void DeviceFeed::handle(const SDL_Event& e, int frame, bool blockKeys, bool blockMouse) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (sc < 0 || sc >= SDL_NUM_SCANCODES || e.key.repeat) return;
            const bool down = e.type == SDL_KEYDOWN;
            // A release always reaches the game, so no key stays held behind the inspector.
            if (down && blockKeys) return;
            if (keyHeld_[sc] == down) return;
            const char* name = keyNameOf(sc);
            if (!name) return;
            keyHeld_[sc] = down;
            queueKey(frame, name, down);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the touch events say it
            mouseX_ = px(static_cast<float>(e.motion.x));
            mouseY_ = pyUp(static_cast<float>(e.motion.y));
            queueMove(frame, mouseX_, mouseY_);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                    : e.button.button == SDL_BUTTON_RIGHT  ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
            if (b < 0) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down && blockMouse) return;
            if (buttonHeld_[b] == down) return;
            buttonHeld_[b] = down;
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
            const float y =
                static_cast<float>(pixel((1.0f - e.tfinger.y) * static_cast<float>(drawH_)));
            const bool began = e.type == SDL_FINGERDOWN;
            if (began && blockMouse) return;
            const int slot = fingerSlot(static_cast<std::int64_t>(e.tfinger.fingerId), began);
            if (slot < 0) return;
            Finger& f = fingers_[static_cast<std::size_t>(slot)];
            f.x = x, f.y = y;
            if (e.type == SDL_FINGERUP) f.used = false;
            queueTouch(frame, slot, began ? 0 : e.type == SDL_FINGERUP ? 3 : 1, x, y);
            return;
        }
        default:
            return;
    }
}

void DeviceFeed::releaseAll(int frame) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (keyHeld_[sc]) {
            keyHeld_[sc] = false;
            queueKey(frame, keyNameOf(static_cast<SDL_Scancode>(sc)), false);
        }
    for (int b = 0; b < 3; ++b)
        if (buttonHeld_[b]) {
            buttonHeld_[b] = false;
            queueButton(frame, b, false, mouseX_, mouseY_);
        }
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].used) {
            fingers_[i].used = false;
            queueTouch(frame, static_cast<int>(i), 3, fingers_[i].x, fingers_[i].y);
        }
}

void DeviceFeed::queueKey(int frame, const char* name, bool down) {
    platform::Key k = platform::keyFromName(name);
    if (k == platform::Key::None) return;
    runtime::inputDevices().queueKey(k, down);
    if (recorder) recorder->key(frame, name, down);
}

void DeviceFeed::queueButton(int frame, int button, bool down, float x, float y) {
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
    runtime::inputDevices().queueTouch(finger, static_cast<platform::TouchPhase>(phase), {x, y});
    if (recorder) recorder->touch(frame, finger, names[phase], x, y);
}

}  // namespace desktop
