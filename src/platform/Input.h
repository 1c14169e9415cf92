// What the game sees of input: the devices (keyboard, mouse, touchscreen) and the
// input-action system (assets of maps, actions and bindings; the player-input component).
//
// Device state changes only at frame step 1, when queued events are applied in order, so
// "went down this frame" is exact per frame. Positions are in pixels with y growing upward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Devices

// Keyboard keys. Their names (keyName / keyFromName, and control paths "<Keyboard>/name"):
// "a".."z", "0".."9" (also "digit0".."digit9"), "space", "enter" (also "return"),
// "escape", "tab", "backspace", "delete", "insert", "home", "end", "pageUp", "pageDown",
// "capsLock", "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
// "upArrow", "downArrow", "leftArrow", "rightArrow", "f1".."f12", "minus", "equals",
// "comma", "period", "slash", "backslash", "semicolon", "quote", "backquote",
// "leftBracket", "rightBracket".
enum class Key : std::uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    CapsLock,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Backslash,
    Semicolon,
    Quote,
    Backquote,
    LeftBracket,
    RightBracket,
    Count,
    Return = Enter,
};
constexpr int kKeyCount = static_cast<int>(Key::Count);

// "" for Key::None or an out-of-range value.
std::string_view keyName(Key key);
// Key::None when the name is unknown.
Key keyFromName(std::string_view name);

// Mouse buttons as the game numbers them.
constexpr int kMouseLeft = 0;
constexpr int kMouseRight = 1;
constexpr int kMouseMiddle = 2;

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;  // since the previous frame
};

// Gamepad buttons. Their names (padButtonName / padButtonFromName, and control paths
// "<Gamepad>/name"): "buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "select",
// "start", "leftStickPress", "rightStickPress", "leftShoulder", "rightShoulder", "dpad/up",
// "dpad/down", "dpad/left", "dpad/right". South is the bottom face button.
enum class PadButton : std::uint8_t {
    South,
    East,
    West,
    North,
    Select,
    Start,
    LeftStickPress,
    RightStickPress,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count,
};
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
// "" for Count or an out-of-range value.
std::string_view padButtonName(PadButton button);
// PadButton::Count when the name is unknown (any case).
PadButton padButtonFromName(std::string_view name);

enum class PadStick : std::uint8_t { Left, Right };
enum class PadTrigger : std::uint8_t { Left, Right };
// A stick closer to its centre than this reads as centred; its directions
// ("<Gamepad>/leftStick/left"...) read as pressed at or past it along their axis.
constexpr float kPadDeadZone = 0.25f;

struct Input {
    // The gamepad: one for the game, whichever the player last plugged in. Buttons read as
    // keys do; sticks read -1..1 on each axis (y up) with the dead zone applied, triggers
    // 0..1. Everything reads released and centred while no pad is connected.
    static bool padConnected();
    static bool getPadButton(PadButton button);
    static bool getPadButtonDown(PadButton button);
    static bool getPadButtonUp(PadButton button);
    static Vec2 padStick(PadStick stick);
    static float padTrigger(PadTrigger trigger);
    // A trigger read as a button: pressed at or past half way, with edges as a button's.
    static bool getPadTrigger(PadTrigger trigger);
    static bool getPadTriggerDown(PadTrigger trigger);

    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);
    static bool anyKey();
    static bool anyKeyDown();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static Vec2 mousePosition();
    // Fingers on the screen, in the order they landed. Ended and cancelled fingers are
    // listed for the frame of their end only.
    static int touchCount();
    static Touch getTouch(int index);  // a default Touch when out of range
    // Legacy axes "Horizontal" (A/D, left/right arrows) and "Vertical" (S/W, down/up
    // arrows). Raw reads -1, 0 or 1; the smoothed one moves 3 units/s towards the keys
    // (back to 0 at 3 units/s, snapping to 0 when reversed). Unknown axes read 0.
    static float getAxisRaw(std::string_view axis);
    static float getAxis(std::string_view axis);
};

// ---------------------------------------------------------------------------------------
// Input actions

enum class ActionType : std::uint8_t { Button, Value, PassThrough };
enum class ActionPhase : std::uint8_t { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;
class InputActionMap;
class InputActionAsset;

// The devices an asset, or one of its maps, can be restricted to.
enum class InputDeviceKind : std::uint8_t { Keyboard, Mouse, Touchscreen, Gamepad };
// "Keyboard", "Mouse", "Touchscreen", "Gamepad"; "" for an out-of-range value.
std::string_view inputDeviceName(InputDeviceKind kind);
// From "Keyboard" or "<Keyboard>" (any case); false when no such device.
bool inputDeviceFromName(std::string_view name, InputDeviceKind& out);
using InputDeviceList = std::vector<InputDeviceKind>;

// A binding as the asset lists it: a composite comes first, then its parts. The same record
// serves as a mask: its non-empty parts (path, groups, action) must all match, and empty
// parts match anything.
struct InputBinding {
    std::string name;  // a composite's name, or a composite part: "up", "down", "left", "right"
    std::string path;  // "<Keyboard>/w"; "2DVector" on a composite
    std::string interactions;
    std::string groups;  // binding groups, separated by ';'
    std::string action;  // the name of the action it drives
    bool isComposite = false;
    bool isCompositePart = false;

    // A mask selecting the bindings in any of these groups (';'-separated).
    static InputBinding maskByGroup(std::string_view groups) {
        InputBinding b;
        b.groups = groups;
        return b;
    }
    static InputBinding maskByPath(std::string_view path) {
        InputBinding b;
        b.path = path;
        return b;
    }
    // Used as a mask: path equal (any case), some group shared (any case), action equal (any
    // case). The action part is compared with the name of the action the binding drives;
    // `bound` is that action (nullptr: compared with the text of `action` alone).
    bool matches(const InputBinding& binding, const InputAction* bound = nullptr) const;
};

// A named set of devices with the binding group that goes with them.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string devicePath;  // "<Keyboard>", "<Mouse>", "<Touchscreen>"
        InputDeviceKind device = InputDeviceKind::Keyboard;
        bool isOptional = false;
    };
    std::string name;
    std::string bindingGroup;  // the name when the asset gives none
    std::vector<DeviceRequirement> devices;

    // The mask selecting this scheme's bindings.
    InputBinding mask() const { return InputBinding::maskByGroup(bindingGroup); }
    // The scheme's devices, required and optional, in the order listed.
    InputDeviceList deviceList() const {
        InputDeviceList out;
        for (const auto& d : devices) out.push_back(d.device);
        return out;
    }
};

// What a phase callback is told.
struct InputActionContext {
    InputAction* action = nullptr;
    ActionPhase phase = ActionPhase::Waiting;
    Vec2 value;                    // the driving control's value (x alone for a button)
    std::string_view interaction;  // "Tap", "Press", "Hold", or "" for the default
    double time = 0;               // unscaled seconds
    double startTime = 0;          // when the interaction started

    bool started() const { return phase == ActionPhase::Started; }
    bool performed() const { return phase == ActionPhase::Performed; }
    bool canceled() const { return phase == ActionPhase::Canceled; }
    double duration() const { return time - startTime; }
    // bool: actuated at or past the default press point; float: x, or the length of a 2D
    // value; Vec2: the value.
    template <class T>
    T readValue() const;
    bool readValueAsButton() const { return readValue<bool>(); }
};

// A list of subscribers called in subscription order. Subscribing or unsubscribing from
// inside a callback is safe: removed entries are skipped, added ones wait for the next call.
class ActionEvent {
  public:
    using Callback = std::function<void(const InputActionContext&)>;
    using Id = std::uint32_t;

    Id subscribe(Callback cb) {
        Id id = nextId_++;
        entries_.push_back({id, std::move(cb)});
        return id;
    }
    // False when no such subscription exists.
    bool unsubscribe(Id id) {
        for (auto& e : entries_)
            if (e.id == id) {
                e.id = 0;
                if (depth_ == 0) compact();
                return true;
            }
        return false;
    }
    void clear() {
        for (auto& e : entries_) e.id = 0;
        if (depth_ == 0) compact();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e.id != 0;
        return n;
    }
    void invoke(const InputActionContext& ctx) {
        ++depth_;
        const std::size_t n = entries_.size();  // later subscribers wait for the next call
        for (std::size_t i = 0; i < n; ++i)
            if (entries_[i].id != 0) entries_[i].cb(ctx);
        if (--depth_ == 0) compact();
    }

  private:
    struct Entry {
        Id id;
        Callback cb;
    };
    void compact() {
        std::size_t w = 0;
        for (std::size_t r = 0; r < entries_.size(); ++r)
            if (entries_[r].id != 0) {
                if (w != r) entries_[w] = std::move(entries_[r]);
                ++w;
            }
        entries_.resize(w);
    }
    std::vector<Entry> entries_;
    Id nextId_ = 1;
    int depth_ = 0;
};

class InputAction {
  public:
    virtual ~InputAction() = default;
    virtual std::string_view name() const = 0;
    virtual ActionType type() const = 0;
    virtual ActionPhase phase() const = 0;
    virtual InputActionMap& actionMap() const = 0;

    virtual bool enabled() const = 0;
    virtual void enable() = 0;
    // Cancels what is in progress; the action then reads zero.
    virtual void disable() = 0;

    // True only in the frame in which the action was performed.
    virtual bool triggered() const = 0;
    bool wasPerformedThisFrame() const { return triggered(); }
    // Actuation crossed the press point this frame / fell back below it this frame.
    virtual bool wasPressedThisFrame() const = 0;
    virtual bool wasReleasedThisFrame() const = 0;
    virtual bool isPressed() const = 0;
    bool inProgress() const {
        return phase() == ActionPhase::Started || phase() == ActionPhase::Performed;
    }

    // The current value of the bound control with the largest magnitude; zero while disabled.
    virtual Vec2 readVec2() const = 0;
    template <class T>
    T readValue() const;

    virtual ActionEvent& started() = 0;
    virtual ActionEvent& performed() = 0;
    virtual ActionEvent& canceled() = 0;
};

class InputActionMap {
  public:
    virtual ~InputActionMap() = default;
    virtual std::string_view name() const = 0;
    virtual InputActionAsset& asset() const = 0;
    virtual int actionCount() const = 0;
    virtual InputAction& action(int index) const = 0;
    // By name (case-insensitive); nullptr when absent. Definitions carry no ids, so a
    // name is the only key.
    virtual InputAction* findAction(std::string_view nameOrId) const = 0;
    // True while every action of the map is enabled.
    virtual bool enabled() const = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;

    // The map's bindings in the order the asset lists them.
    virtual std::span<const InputBinding> bindings() const = 0;
    // A binding drives its action only while it matches this mask and the asset's. Setting
    // a mask cancels actions in progress on bindings it excludes; nullopt clears it.
    virtual const std::optional<InputBinding>& bindingMask() const = 0;
    virtual void setBindingMask(std::optional<InputBinding> mask) = 0;
    // The devices the map's bindings may use; nullopt (the default) takes the asset's.
    virtual const std::optional<InputDeviceList>& devices() const = 0;
    virtual void setDevices(std::optional<InputDeviceList> devices) = 0;
    // Index into bindings() of the first binding matching the mask, with the action it
    // drives; -1 and nullptr when none does.
    virtual int findBinding(const InputBinding& mask, InputAction*& action) const = 0;
};

// A live set of maps. Scene fields hold the shared instance loaded from a file; a player-input
// component works on its own instance (see PlayerInput).
class InputActionAsset {
  public:
    static constexpr std::string_view kAssetType = "InputActions";
    virtual ~InputActionAsset() = default;
    virtual std::string_view name() const = 0;
    virtual int mapCount() const = 0;
    virtual InputActionMap& map(int index) const = 0;
    virtual InputActionMap* findActionMap(std::string_view nameOrId) const = 0;
    // "action" or "map/action"; nullptr when absent (never fails).
    virtual InputAction* findAction(std::string_view nameOrId) const = 0;
    // The bool-returning form of a look-up that must succeed.
    bool tryFindAction(std::string_view nameOrId, InputAction*& out) const {
        out = findAction(nameOrId);
        return out != nullptr;
    }
    virtual bool contains(const InputAction* action) const = 0;
    virtual bool enabled() const = 0;  // some action enabled
    virtual void enable() = 0;
    virtual void disable() = 0;
    // A new, independent instance of the same definition (disabled, no subscribers, no
    // binding mask and no device restriction).
    virtual std::unique_ptr<InputActionAsset> clone() const = 0;

    // Every binding of every map, map after map.
    virtual std::span<const InputBinding> bindings() const = 0;
    // Only bindings matching the mask (and their map's mask) drive actions; actions in
    // progress on bindings it excludes are cancelled. nullopt clears it.
    virtual const std::optional<InputBinding>& bindingMask() const = 0;
    virtual void setBindingMask(std::optional<InputBinding> mask) = 0;
    // Only bindings on these devices drive actions (a map's own list takes precedence);
    // nullopt, the default, allows every device and an empty list none.
    virtual const std::optional<InputDeviceList>& devices() const = 0;
    virtual void setDevices(std::optional<InputDeviceList> devices) = 0;
    // As the asset defines them, in order.
    virtual std::span<const InputControlScheme> controlSchemes() const = 0;
    // By name, any case; nullptr when absent.
    const InputControlScheme* findControlScheme(std::string_view name) const;
    // Index into bindings() of the first binding matching the mask, with the action it
    // drives; -1 and nullptr when none does.
    virtual int findBinding(const InputBinding& mask, InputAction*& action) const = 0;

    // Builds an asset from its JSON text; nullptr with *error set ("file: /pointer: what")
    // when the text is not a valid definition.
    static std::unique_ptr<InputActionAsset> parse(std::string_view json, std::string_view file,
                                                   std::string* error);
};

// The player-input component: owns an instance of its actions asset, enables the default
// map with itself and forwards action phases to operations of its object's behaviours.
class PlayerInput : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = "PlayerInput";
    // The instance this component works on; nullptr without an asset.
    virtual InputActionAsset* actions() const = 0;
    InputAction* findAction(std::string_view nameOrId) const {
        InputActionAsset* a = actions();
        return a ? a->findAction(nameOrId) : nullptr;
    }
};

// ---------------------------------------------------------------------------------------
template <class T>
T InputActionContext::readValue() const {
    if constexpr (std::is_same_v<T, Vec2>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.sqrMagnitude() >= 0.25f;  // the default press point, 0.5
    } else {
        static_assert(std::is_same_v<T, float>, "readValue reads bool, float or Vec2");
        return value.y == 0 ? value.x : value.magnitude();
    }
}

template <class T>
T InputAction::readValue() const {
    InputActionContext c;
    c.value = readVec2();
    return c.readValue<T>();
}

}  // namespace platform
