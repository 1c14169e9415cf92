#include "runtime/input/Devices.h"

#include <algorithm>

namespace runtime {

using platform::Key;
using platform::Touch;
using platform::TouchPhase;
using platform::Vec2;

namespace {
// Classic legacy-axis tuning: units per second towards the keys and back to rest.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

bool isEnd(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}
}  // namespace

InputDevices::InputDevices() {
    // Room for a busy frame, so steady play queues without allocating.
    queue_.reserve(64);
    applying_.reserve(64);
    carry_.reserve(16);
    touches_.reserve(10);
}

InputDevices& inputDevices() {
    static InputDevices devices;
    return devices;
}

void InputDevices::queueKey(Key key, bool down) {
    if (key == Key::None || static_cast<int>(key) >= platform::kKeyCount) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::Key;
    e.code = static_cast<std::uint8_t>(key);
    e.down = down;
    queue_.push_back(e);
}

void InputDevices::queueMouseButton(int button, bool down) {
    if (button < 0 || button >= static_cast<int>(mouse_.size())) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::MouseButton;
    e.code = static_cast<std::uint8_t>(button);
    e.down = down;
    queue_.push_back(e);
}

void InputDevices::queueMouseMove(Vec2 pos) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::MouseMove;
    e.pos = pos;
    queue_.push_back(e);
}

void InputDevices::queueTouch(int fingerId, TouchPhase phase, Vec2 pos) {
    // Stationary is what a finger reports by itself when it has no news.
    if (phase == TouchPhase::Stationary) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::Touch;
    e.id = fingerId;
    e.phase = phase;
    e.pos = pos;
    queue_.push_back(e);
}

void InputDevices::reset() {
    keys_ = {};
    mouse_ = {};
    mousePos_ = mouseDelta_ = Vec2();
    touches_.clear();
    queue_.clear();
    applying_.clear();
    carry_.clear();
    horizontal_ = vertical_ = 0;  // an observer stays: a new world keeps recording
}

void InputDevices::press(Button& b, bool down) {
    if (down == b.pressed) return;  // key repeat or a stray release
    b.pressed = down;
    (down ? b.down : b.up) = true;
}

Touch* InputDevices::findTouch(int id) {
    for (Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool InputDevices::applyTouch(const DeviceEvent& e) {
    Touch* t = findTouch(e.id);
    switch (e.phase) {
        case TouchPhase::Began:
            if (t && (t->phase == TouchPhase::Began || isEnd(t->phase))) return false;
            if (t) {  // a finger that never ended lands again: start it over
                t->phase = TouchPhase::Began;
                t->position = e.pos;
                t->deltaPosition = Vec2();
                return true;
            }
            touches_.push_back(Touch{e.id, TouchPhase::Began, e.pos, Vec2()});
            return true;
        case TouchPhase::Moved:
            if (!t || isEnd(t->phase)) return true;  // no such finger: nothing to move
            t->deltaPosition += e.pos - t->position;
            t->position = e.pos;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!t || isEnd(t->phase)) return true;
            t->deltaPosition += e.pos - t->position;
            t->position = e.pos;
            // A finger that landed this frame shows "began" now and its end next frame.
            if (t->phase == TouchPhase::Began) {
                DeviceEvent later = e;
                carry_.push_back(later);
                return true;
            }
            t->phase = e.phase;
            return true;
        case TouchPhase::Stationary:
            return true;
    }
    return true;
}

void InputDevices::applyQueued(ChangeFn onChange, void* ctx) {
    for (Button& b : keys_) b.down = b.up = false;
    for (Button& b : mouse_) b.down = b.up = false;
    mouseDelta_ = Vec2();
    // Fingers that ended last frame are gone; the others rest until told otherwise.
    std::erase_if(touches_, [](const Touch& t) { return isEnd(t.phase); });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2();
    }
    // Events held over from last frame go first, then this frame's, in order.
    applying_.clear();
    applying_.insert(applying_.end(), carry_.begin(), carry_.end());
    if (observe_)
        for (const DeviceEvent& e : queue_) observe_(observeCtx_, e);
    applying_.insert(applying_.end(), queue_.begin(), queue_.end());
    carry_.clear();
    queue_.clear();

    for (const DeviceEvent& e : applying_) {
        ControlId changed;
        bool notify = true;
        switch (e.kind) {
            case DeviceEvent::Kind::Key: {
                Button& b = keys_[e.code];
                notify = b.pressed != e.down;
                press(b, e.down);
                changed = {Device::Keyboard, e.code};
                break;
            }
            case DeviceEvent::Kind::MouseButton: {
                Button& b = mouse_[e.code];
                notify = b.pressed != e.down;
                press(b, e.down);
                changed = {Device::Mouse, e.code};
                break;
            }
            case DeviceEvent::Kind::MouseMove:
                mouseDelta_ += e.pos - mousePos_;
                notify = !(e.pos.x == mousePos_.x && e.pos.y == mousePos_.y);
                mousePos_ = e.pos;
                changed = {Device::Mouse, kMousePosition};
                break;
            case DeviceEvent::Kind::Touch:
                if (!applyTouch(e)) {
                    carry_.push_back(e);
                    notify = false;
                }
                changed = {Device::Touchscreen, kTouchPress};
                break;
        }
        if (notify && onChange) {
            onChange(ctx, changed);
            if (changed.device == Device::Touchscreen)
                onChange(ctx, ControlId{Device::Touchscreen, kTouchPosition});
        }
    }
}

Vec2 InputDevices::value(ControlId c) const {
    switch (c.device) {
        case Device::Keyboard:
            return Vec2(key(static_cast<Key>(c.code)) ? 1.0f : 0.0f, 0);
        case Device::Mouse:
            if (c.code == kMousePosition) return mousePos_;
            return Vec2(mouseButton(c.code) ? 1.0f : 0.0f, 0);
        case Device::Touchscreen: {
            const bool down = !touches_.empty() && !isEnd(touches_.front().phase);
            if (c.code == kTouchPress) return Vec2(down ? 1.0f : 0.0f, 0);
            return touches_.empty() ? Vec2() : touches_.front().position;
        }
    }
    return Vec2();
}

bool InputDevices::anyKey() const {
    for (const Button& b : keys_)
        if (b.pressed) return true;
    return false;
}

bool InputDevices::anyKeyDown() const {
    for (const Button& b : keys_)
        if (b.down) return true;
    return false;
}

float InputDevices::rawHorizontal() const {
    float v = 0;
    if (key(Key::D) || key(Key::RightArrow)) v += 1;
    if (key(Key::A) || key(Key::LeftArrow)) v -= 1;
    return v;
}

float InputDevices::rawVertical() const {
    float v = 0;
    if (key(Key::W) || key(Key::UpArrow)) v += 1;
    if (key(Key::S) || key(Key::DownArrow)) v -= 1;
    return v;
}

namespace {
float stepTowards(float v, float target, float maxDelta) {
    if (v < target) return v + maxDelta < target ? v + maxDelta : target;
    return v - maxDelta > target ? v - maxDelta : target;
}

float smoothAxis(float value, float target, float dt) {
    if (target != 0) {
        // Reversing snaps through zero at once rather than easing across.
        if (value != 0 && (value > 0) != (target > 0)) value = 0;
        return stepTowards(value, target, kAxisSensitivity * dt);
    }
    return stepTowards(value, 0, kAxisGravity * dt);
}
}  // namespace

void InputDevices::updateAxes(float dt) {
    horizontal_ = smoothAxis(horizontal_, rawHorizontal(), dt);
    vertical_ = smoothAxis(vertical_, rawVertical(), dt);
}

float InputDevices::axisRaw(std::string_view axis) const {
    if (axis == "Horizontal") return rawHorizontal();
    if (axis == "Vertical") return rawVertical();
    return 0;
}

float InputDevices::axis(std::string_view axis) const {
    if (axis == "Horizontal") return horizontal_;
    if (axis == "Vertical") return vertical_;
    return 0;
}

}  // namespace runtime

// ---------------------------------------------------------------------------------------
namespace platform {

using runtime::inputDevices;

bool Input::getKey(Key key) {
    return inputDevices().key(key);
}
bool Input::getKeyDown(Key key) {
    return inputDevices().keyDown(key);
}
bool Input::getKeyUp(Key key) {
    return inputDevices().keyUp(key);
}
bool Input::anyKey() {
    return inputDevices().anyKey();
}
bool Input::anyKeyDown() {
    return inputDevices().anyKeyDown();
}
bool Input::getMouseButton(int b) {
    return inputDevices().mouseButton(b);
}
bool Input::getMouseButtonDown(int b) {
    return inputDevices().mouseButtonDown(b);
}
bool Input::getMouseButtonUp(int b) {
    return inputDevices().mouseButtonUp(b);
}
Vec2 Input::mousePosition() {
    return inputDevices().mousePosition();
}
int Input::touchCount() {
    return static_cast<int>(inputDevices().touches().size());
}
Touch Input::getTouch(int index) {
    const auto& t = inputDevices().touches();
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return Touch{};
    return t[static_cast<std::size_t>(index)];
}
float Input::getAxisRaw(std::string_view axis) {
    return inputDevices().axisRaw(axis);
}
float Input::getAxis(std::string_view axis) {
    return inputDevices().axis(axis);
}

}  // namespace platform
