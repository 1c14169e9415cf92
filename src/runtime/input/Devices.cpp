/*
 * Buffers raw keyboard, mouse, touch and gamepad input and turns it into per-frame state that game
 * code can poll. The queue methods check their arguments and append events; applyQueued then
 * clears the previous frame's edges and plays the events into the button, axis and finger state,
 * reporting changes through a callback. Touch phases that cannot be shown yet wait in a carry list
 * for the next call. updateAxes eases two keyboard axes from that state, so it belongs after
 * applyQueued in a frame. The static Input functions at the end read one shared InputDevices
 * instance.
 */
#include "runtime/input/Devices.h"

#include <algorithm>
#include <cmath>

namespace runtime {

using platform::Key;
using platform::Touch;
using platform::TouchPhase;
using platform::Vec2;

namespace {
// Classic legacy-axis tuning: units per second towards the keys and back to rest.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;

// A finger in either of these phases stays in touches_ for the rest of the frame, so readers can
// see it end, and is erased at the start of the next applyQueued.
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

// Built on the first call, so other static objects can use it without depending on initialisation
// order between source files.
InputDevices& inputDevices() {
    static InputDevices devices;
    return devices;
}

void InputDevices::queueKey(Key key, bool down) {
    // applyQueued indexes keys_ by code without a check of its own, so out-of-range keys have to
    // be dropped here.
    if (key == Key::None || static_cast<int>(key) >= platform::kKeyCount) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::Key;
    e.code = static_cast<std::uint8_t>(key);
    e.down = down;
    queue_.push_back(e);
}

void InputDevices::queueMouseButton(int button, bool down) {
    // Accepts 0 to 2, the size of mouse_, for the same reason as the key check: the code becomes
    // an unchecked index later.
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

void InputDevices::queuePadButton(platform::PadButton button, bool down) {
    if (static_cast<int>(button) >= platform::kPadButtonCount) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadButton;
    e.code = static_cast<std::uint8_t>(button);
    e.down = down;
    queue_.push_back(e);
}

void InputDevices::queuePadAxis(PadAxis axis, float value) {
    // Non-finite values are refused before the clamp because std::clamp would hand a NaN straight
    // back, and it would then sit in padAxes_ and spoil the comparisons in applyPad.
    if (axis >= PadAxis::Count || !std::isfinite(value)) return;
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadAxis;
    e.code = static_cast<std::uint8_t>(axis);
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    // The value travels in pos.x. A stick value of 1.3 becomes 1, and a trigger value of -0.2
    // becomes 0.
    e.pos.x = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    queue_.push_back(e);
}

void InputDevices::queuePadConnected(bool connected) {
    DeviceEvent e;
    e.kind = DeviceEvent::Kind::PadPlug;
    e.down = connected;
    queue_.push_back(e);
}

// State is overwritten directly rather than through press, so held buttons vanish without an up
// edge and without a change callback.
void InputDevices::reset() {
    keys_ = {};
    mouse_ = {};
    pad_ = {};
    padAxes_ = {};
    triggers_ = {};  // a pad stays plugged in across worlds
    mousePos_ = mouseDelta_ = Vec2();
    touches_.clear();
    queue_.clear();
    applying_.clear();
    carry_.clear();
    horizontal_ = vertical_ = 0;  // an observer stays: a new world keeps recording
}

// Keeps the level and the edges apart. A key pressed and released within one frame ends with
// pressed false but both down and up true, so a quick tap is still seen by keyDown and keyUp.
void InputDevices::press(Button& b, bool down) {
    if (down == b.pressed) return;  // key repeat or a stray release
    b.pressed = down;
    (down ? b.down : b.up) = true;
}

// The pointer refers into touches_ and is good only until that vector grows or is erased from.
Touch* InputDevices::findTouch(int id) {
    for (Touch& t : touches_)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool InputDevices::applyTouch(const DeviceEvent& e) {
    Touch* t = findTouch(e.id);
    switch (e.phase) {
        case TouchPhase::Began:
            // The finger already shows a landing or an end this frame, and a second landing would
            // overwrite it, so the event is handed back and applyQueued carries it over.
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
            // Movement adds up across a frame: from x = 0, moves to 10 and then 15 give a delta of
            // 10 + 5 = 15, while position keeps just the latest point.
            t->deltaPosition += e.pos - t->position;
            t->position = e.pos;
            // A finger that landed this frame keeps Began, otherwise a move in the same frame
            // would hide the landing from readers.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!t || isEnd(t->phase)) return true;
            // The last movement counts now even if the end itself is postponed. When the carried
            // event is applied again the position normally matches already, so it adds no further
            // delta.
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

namespace {
// The pad's controls derived from its axes: both sticks, their directions, the triggers.
constexpr std::uint16_t kPadAnalog[] = {
    kPadLeftStick,          kPadRightStick,         kPadStickDirection + 0, kPadStickDirection + 1,
    kPadStickDirection + 2, kPadStickDirection + 3, kPadStickDirection + 4, kPadStickDirection + 5,
    kPadStickDirection + 6, kPadStickDirection + 7, kPadLeftTrigger,        kPadRightTrigger};
constexpr std::size_t kPadAnalogCount = sizeof(kPadAnalog) / sizeof(kPadAnalog[0]);
}  // namespace

// One axis can drive several controls, so the analog values are captured first, the event is
// applied, and whatever differs is reported. Moving LeftX from 0 to 1 changes both the left stick
// (32) and its right direction (40 + 0 * 4 + 1 = 41), giving two callbacks.
void InputDevices::applyPad(const DeviceEvent& e, ChangeFn onChange, void* ctx) {
    Vec2 before[kPadAnalogCount];
    for (std::size_t i = 0; i < kPadAnalogCount; ++i)
        before[i] = value(ControlId{Device::Gamepad, kPadAnalog[i]});
    switch (e.kind) {
        case DeviceEvent::Kind::PadButton: {
            padConnected_ = true;
            Button& b = pad_[e.code];
            const bool changed = b.pressed != e.down;
            press(b, e.down);
            // The comparison is taken before press, since afterwards the old level is gone.
            // Buttons do not feed the analog controls, so the comparison at the end is skipped.
            if (changed && onChange) onChange(ctx, ControlId{Device::Gamepad, e.code});
            return;
        }
        case DeviceEvent::Kind::PadAxis:
            padConnected_ = true;
            padAxes_[e.code] = e.pos.x;
            break;
        case DeviceEvent::Kind::PadPlug:
            padConnected_ = e.down;
            // Plugging in only sets the flag; no control has a new value to report.
            if (e.down) return;
            // Unplugged: whatever it held lets go.
            for (std::size_t i = 0; i < pad_.size(); ++i)
                if (pad_[i].pressed) {
                    press(pad_[i], false);
                    if (onChange)
                        onChange(ctx, ControlId{Device::Gamepad, static_cast<std::uint16_t>(i)});
                }
            // Centring the axes before the shared code below lets it release the triggers and
            // report each analog control that returned to rest.
            padAxes_ = {};
            break;
        default:
            return;
    }
    // Only crossing the half-way mark makes an edge, because press ignores an unchanged level: 0.4
    // to 0.6 sets down, and 0.6 to 0.7 sets nothing.
    press(triggers_[0], padAxes_[static_cast<int>(PadAxis::LeftTrigger)] >= 0.5f);
    press(triggers_[1], padAxes_[static_cast<int>(PadAxis::RightTrigger)] >= 0.5f);
    if (!onChange) return;
    for (std::size_t i = 0; i < kPadAnalogCount; ++i) {
        const Vec2 now = value(ControlId{Device::Gamepad, kPadAnalog[i]});
        if (now.x != before[i].x || now.y != before[i].y)
            onChange(ctx, ControlId{Device::Gamepad, kPadAnalog[i]});
    }
}

// Edges live from one call to the next, so calling this twice in a frame would wipe the first
// call's edges before the game reads them. Levels such as pressed persist.
void InputDevices::applyQueued(ChangeFn onChange, void* ctx) {
    for (Button& b : keys_) b.down = b.up = false;
    for (Button& b : mouse_) b.down = b.up = false;
    for (Button& b : pad_) b.down = b.up = false;
    for (Button& b : triggers_) b.down = b.up = false;
    mouseDelta_ = Vec2();
    // Fingers that ended last frame are gone; the others rest until told otherwise.
    std::erase_if(touches_, [](const Touch& t) { return isEnd(t.phase); });
    // Has to come after the erase: marking fingers Stationary first would hide the ended phase and
    // leave them in the list.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2();
    }
    // Events held over from last frame go first, then this frame's, in order.
    applying_.clear();
    applying_.insert(applying_.end(), carry_.begin(), carry_.end());
    // Only fresh events are shown to the observer. Carried ones were shown in the frame they
    // arrived, and showing them again would record them twice.
    if (observe_)
        for (const DeviceEvent& e : queue_) observe_(observeCtx_, e);
    applying_.insert(applying_.end(), queue_.begin(), queue_.end());
    // Both lists are emptied before the loop. applyTouch refills carry_ while events are applied,
    // and an event queued from inside a callback lands in queue_ for the next call without
    // disturbing the iteration.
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
                // Compared before mousePos_ is overwritten; a move to the same point adds a zero
                // delta and triggers no callback.
                notify = !(e.pos.x == mousePos_.x && e.pos.y == mousePos_.y);
                mousePos_ = e.pos;
                changed = {Device::Mouse, kMousePosition};
                break;
            case DeviceEvent::Kind::Touch:
                if (!applyTouch(e)) {
                    carry_.push_back(e);
                    notify = false;
                }
                // Whichever finger the event belongs to, the notice names the primary finger's
                // controls: the press here, followed by the position below.
                changed = {Device::Touchscreen, kTouchPress};
                break;
            case DeviceEvent::Kind::PadButton:
            case DeviceEvent::Kind::PadAxis:
            case DeviceEvent::Kind::PadPlug:
                applyPad(e, onChange, ctx);  // tells of each control it changed itself
                notify = false;
                break;
        }
        if (notify && onChange) {
            onChange(ctx, changed);
            if (changed.device == Device::Touchscreen)
                onChange(ctx, ControlId{Device::Touchscreen, kTouchPosition});
        }
    }
}

// Yields the present state, so inside a callback it reflects the events applied so far and not the
// whole frame. Codes a gamepad does not have read as zero.
Vec2 InputDevices::value(ControlId c) const {
    switch (c.device) {
        case Device::Keyboard:
            return Vec2(key(static_cast<Key>(c.code)) ? 1.0f : 0.0f, 0);
        case Device::Mouse:
            if (c.code == kMousePosition) return mousePos_;
            return Vec2(mouseButton(c.code) ? 1.0f : 0.0f, 0);
        case Device::Touchscreen: {
            // The primary finger is the oldest one in the list. In the frame it ends, the press
            // already reads 0 while its position can still be read; once it is erased the next
            // finger takes its place.
            const bool down = !touches_.empty() && !isEnd(touches_.front().phase);
            if (c.code == kTouchPress) return Vec2(down ? 1.0f : 0.0f, 0);
            return touches_.empty() ? Vec2() : touches_.front().position;
        }
        case Device::Gamepad: {
            if (c.code < platform::kPadButtonCount)
                return Vec2(pad_[c.code].pressed ? 1.0f : 0.0f, 0);
            if (c.code == kPadLeftStick) return padStick(platform::PadStick::Left);
            if (c.code == kPadRightStick) return padStick(platform::PadStick::Right);
            if (c.code >= kPadStickDirection && c.code < kPadStickDirection + 8) {
                // Code 46 gives 46 - 40 = 6, so stick 6 / 4 = 1 and direction 6 % 4 = 2: right
                // stick, up. Its axes are then 2 and 3, which relies on the order of PadAxis.
                const int stick = (c.code - kPadStickDirection) / 4,
                          dir = (c.code - kPadStickDirection) % 4;
                const float x = padAxes_[static_cast<std::size_t>(stick * 2)];
                const float y = padAxes_[static_cast<std::size_t>(stick * 2 + 1)];
                const float along = dir == 0 ? -x : dir == 1 ? x : dir == 2 ? y : -y;
                // Each direction tests its own raw axis against the dead zone, unlike padStick,
                // which tests the length of the whole vector.
                return Vec2(along >= platform::kPadDeadZone ? 1.0f : 0.0f, 0);
            }
            if (c.code == kPadLeftTrigger) return Vec2(padAxis(PadAxis::LeftTrigger), 0);
            if (c.code == kPadRightTrigger) return Vec2(padAxis(PadAxis::RightTrigger), 0);
            return Vec2();
        }
    }
    return Vec2();
}

float InputDevices::padAxis(PadAxis a) const {
    return a < PadAxis::Count ? padAxes_[static_cast<std::size_t>(a)] : 0.0f;
}

Vec2 InputDevices::padStick(platform::PadStick s) const {
    const std::size_t i = s == platform::PadStick::Left ? 0 : 2;
    const Vec2 raw(padAxes_[i], padAxes_[i + 1]);
    const float len = raw.magnitude();
    // Also keeps len from being zero in the division below, given a positive dead zone.
    if (len < platform::kPadDeadZone) return Vec2();
    const float scaled =
        std::min(1.0f, (len - platform::kPadDeadZone) / (1.0f - platform::kPadDeadZone));
    // Scales the length and keeps the direction. A length half way between the dead zone and 1
    // becomes 0.5, and a corner reading of (1, 1), about 1.41 long, is capped to length 1, roughly
    // (0.71, 0.71).
    return raw * (scaled / len);
}

// Looks at the keyboard alone; mouse and pad buttons do not count.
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

// Opposite keys cancel to 0, while D together with the right arrow still gives 1, not 2.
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
// Lands on the target instead of passing it: from 0.95 towards 1 with a step of 0.06 the result is
// 1, not 1.01.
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

// Samples the keys as they stand, so a call before applyQueued would ease towards the previous
// frame's keys.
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
// A number outside 0 to 2 reads as not pressed, since the lookup falls back to a default Button.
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
// Includes fingers that ended this frame, because they are not erased until the next applyQueued.
int Input::touchCount() {
    return static_cast<int>(inputDevices().touches().size());
}
// The index is a place in the current list, not a finger's identity: when an earlier finger is
// erased the later ones shift down, so follow a finger by fingerId. A bad index yields a default
// Touch.
Touch Input::getTouch(int index) {
    const auto& t = inputDevices().touches();
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return Touch{};
    return t[static_cast<std::size_t>(index)];
}
bool Input::padConnected() {
    return inputDevices().padConnected();
}
bool Input::getPadButton(PadButton b) {
    return inputDevices().padButton(b);
}
bool Input::getPadButtonDown(PadButton b) {
    return inputDevices().padButtonDown(b);
}
bool Input::getPadButtonUp(PadButton b) {
    return inputDevices().padButtonUp(b);
}
Vec2 Input::padStick(PadStick s) {
    return inputDevices().padStick(s);
}
// Gives the analog amount from 0 to 1, whereas getPadTrigger gives the button derived from it.
float Input::padTrigger(PadTrigger t) {
    return inputDevices().padAxis(t == PadTrigger::Left ? runtime::PadAxis::LeftTrigger
                                                        : runtime::PadAxis::RightTrigger);
}
bool Input::getPadTrigger(PadTrigger t) {
    return inputDevices().padTrigger(t);
}
bool Input::getPadTriggerDown(PadTrigger t) {
    return inputDevices().padTriggerDown(t);
}
float Input::getAxisRaw(std::string_view axis) {
    return inputDevices().axisRaw(axis);
}
float Input::getAxis(std::string_view axis) {
    return inputDevices().axis(axis);
}

}  // namespace platform
