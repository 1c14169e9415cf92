// The input devices: keyboard, mouse, touchscreen and gamepad state, fed by queued events (from the
// desktop front end or the script player) that are applied in order at frame step 1.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Input.h"

namespace runtime {

enum class Device : std::uint8_t { Keyboard, Mouse, Touchscreen, Gamepad };

// One control of a device, as bindings name it.
struct ControlId {
    Device device = Device::Keyboard;
    std::uint16_t code = 0;
    friend bool operator==(ControlId a, ControlId b) {
        return a.device == b.device && a.code == b.code;
    }
};
// Mouse codes: buttons 0..2, then the position.
constexpr std::uint16_t kMousePosition = 16;
// Touchscreen codes: the primary (first) finger.
constexpr std::uint16_t kTouchPress = 0;
constexpr std::uint16_t kTouchPosition = 1;
// Gamepad codes: the buttons 0..13 (platform::PadButton), then each stick as a 2D value and
// its four directions as buttons, then the triggers.
constexpr std::uint16_t kPadLeftStick = 32;
constexpr std::uint16_t kPadRightStick = 33;
// kPadStickDirection + stick * 4 + direction (left, right, up, down)
constexpr std::uint16_t kPadStickDirection = 40;
constexpr std::uint16_t kPadLeftTrigger = 48;
constexpr std::uint16_t kPadRightTrigger = 49;

// The pad's analog axes as events carry them.
enum class PadAxis : std::uint8_t {
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger,
    Count
};

struct DeviceEvent {
    enum class Kind : std::uint8_t {
        Key,
        MouseButton,
        MouseMove,
        Touch,
        PadButton,
        PadAxis,
        PadPlug
    };
    Kind kind = Kind::Key;
    bool down = false;      // pressed; for PadPlug, connected
    std::uint8_t code = 0;  // key, mouse button, pad button or pad axis
    platform::TouchPhase phase = platform::TouchPhase::Began;
    int id = 0;  // finger
    platform::Vec2 pos;
};

class InputDevices {
  public:
    InputDevices();

    // Queued for the next application (frame step 1).
    void queueKey(platform::Key key, bool down);
    void queueMouseButton(int button, bool down);
    void queueMouseMove(platform::Vec2 pos);
    void queueTouch(int fingerId, platform::TouchPhase phase, platform::Vec2 pos);
    // A pad that reports a button or an axis is connected from then on; unplugging it
    // releases its buttons and centres its sticks and triggers (with the edges that go with
    // that). Axis values are clamped to -1..1 (triggers 0..1); y grows upward.
    void queuePadButton(platform::PadButton button, bool down);
    void queuePadAxis(PadAxis axis, float value);
    void queuePadConnected(bool connected);
    std::size_t queuedCount() const { return queue_.size(); }

    // Clears this frame's edges and applies the queued events in order. After each event
    // that changed a control, calls onChange(ctx, control) so actions see every change.
    using ChangeFn = void (*)(void* ctx, ControlId control);
    void applyQueued(ChangeFn onChange = nullptr, void* ctx = nullptr);
    // Sees every queued event as it is applied (the recorder). nullptr stops it.
    using ObserveFn = void (*)(void* ctx, const DeviceEvent& e);
    void setObserver(ObserveFn fn, void* ctx) { observe_ = fn, observeCtx_ = ctx; }
    // Moves the smoothed legacy axes by one frame of unscaled time.
    void updateAxes(float dt);
    // Back to nothing pressed, no fingers, nothing queued.
    void reset();

    bool key(platform::Key k) const { return at(keys_, static_cast<int>(k)).pressed; }
    bool keyDown(platform::Key k) const { return at(keys_, static_cast<int>(k)).down; }
    bool keyUp(platform::Key k) const { return at(keys_, static_cast<int>(k)).up; }
    bool anyKey() const;
    bool anyKeyDown() const;
    bool mouseButton(int b) const { return at(mouse_, b).pressed; }
    bool mouseButtonDown(int b) const { return at(mouse_, b).down; }
    bool mouseButtonUp(int b) const { return at(mouse_, b).up; }
    platform::Vec2 mousePosition() const { return mousePos_; }
    platform::Vec2 mouseDelta() const { return mouseDelta_; }
    const std::vector<platform::Touch>& touches() const { return touches_; }
    bool padConnected() const { return padConnected_; }
    bool padButton(platform::PadButton b) const { return at(pad_, static_cast<int>(b)).pressed; }
    bool padButtonDown(platform::PadButton b) const { return at(pad_, static_cast<int>(b)).down; }
    bool padButtonUp(platform::PadButton b) const { return at(pad_, static_cast<int>(b)).up; }
    // Raw axis as last reported; the stick with its radial dead zone applied (rescaled so
    // the edge of the dead zone reads 0 and full tilt 1).
    float padAxis(PadAxis a) const;
    platform::Vec2 padStick(platform::PadStick s) const;
    // A trigger as a button, pressed at or past half way.
    bool padTrigger(platform::PadTrigger t) const { return triggers_[static_cast<int>(t)].pressed; }
    bool padTriggerDown(platform::PadTrigger t) const {
        return triggers_[static_cast<int>(t)].down;
    }

    // A control's current value: 1 or 0 for buttons, the position for positions.
    platform::Vec2 value(ControlId c) const;

    // "Horizontal" / "Vertical"; 0 for other names.
    float axisRaw(std::string_view axis) const;
    float axis(std::string_view axis) const;

  private:
    struct Button {
        bool pressed = false, down = false, up = false;
    };
    template <std::size_t N>
    static Button at(const std::array<Button, N>& a, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < N ? a[static_cast<std::size_t>(i)]
                                                         : Button{};
    }
    static void press(Button& b, bool down);
    // False when the event must wait for the next frame (a finger reports one phase a frame).
    bool applyTouch(const DeviceEvent& e);
    platform::Touch* findTouch(int id);
    void applyPad(const DeviceEvent& e, ChangeFn onChange, void* ctx);
    float rawHorizontal() const;
    float rawVertical() const;

    std::array<Button, platform::kKeyCount> keys_{};
    std::array<Button, 3> mouse_{};
    std::array<Button, platform::kPadButtonCount> pad_{};
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> padAxes_{};
    std::array<Button, 2> triggers_{};
    bool padConnected_ = false;
    platform::Vec2 mousePos_, mouseDelta_;
    std::vector<platform::Touch> touches_;
    std::vector<DeviceEvent> queue_, applying_, carry_;
    float horizontal_ = 0, vertical_ = 0;
    ObserveFn observe_ = nullptr;
    void* observeCtx_ = nullptr;
};

// The devices of the running game (one per process; the input system resets them for each
// new world).
InputDevices& inputDevices();

}  // namespace runtime
