// The input-action system: definitions parsed from JSON, live instances of them (assets,
// maps, actions) and the per-frame processing that turns control changes into phases.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "runtime/input/Devices.h"

namespace runtime {

// Defaults of the interactions when the definition gives none.
constexpr float kDefaultPressPoint = 0.5f;
constexpr float kDefaultTapTime = 0.2f;
constexpr float kDefaultHoldTime = 0.4f;
// A pressed control counts as released once it falls below this share of its press point.
constexpr float kReleaseRatio = 0.75f;
// Frame times are sums of float steps; a hold of 0.1 s must be met after six 1/60 s frames.
constexpr double kTimeSlack = 1e-5;

struct InteractionDef {
    enum class Kind : std::uint8_t { Press, Tap, Hold };
    Kind kind = Kind::Press;
    int behavior = 0;       // Press: 0 on press, 1 on release, 2 both
    float duration = -1;    // Tap / Hold; negative: the default
    float pressPoint = -1;  // negative: the default
    float pressPointOrDefault() const { return pressPoint > 0 ? pressPoint : kDefaultPressPoint; }
    float durationOrDefault() const {
        if (duration >= 0) return duration;
        return kind == Kind::Tap ? kDefaultTapTime : kDefaultHoldTime;
    }
    std::string_view name() const;
};

// "Tap", "Press(behavior=1)", "Hold(duration=0.1,pressPoint=0.6)", several separated by
// commas or semicolons. False with *what set when the text is not such a list.
bool parseInteractions(std::string_view text, std::vector<InteractionDef>& out, std::string* what);
// "<Keyboard>/a", "<Keyboard>/ctrl" (either control key), "<Mouse>/leftButton",
// "<Touchscreen>/primaryTouch/press"...; "" binds nothing. False for an unknown path.
bool resolveControlPath(std::string_view path, std::vector<ControlId>& out);

enum class CompositePart : std::int8_t { None = -1, Up, Down, Left, Right };

// A binding as the loader lays it out: a composite is followed directly by its parts.
struct BindingDef {
    std::string name, path, interactions, groups, action;
    bool isComposite = false;
    bool isCompositePart = false;
    // Resolved by the loader.
    int actionIndex = -1;
    CompositePart part = CompositePart::None;
    std::vector<ControlId> controls;
    std::vector<InteractionDef> interactionList;
};

struct ActionDef {
    std::string name, interactions;
    platform::ActionType type = platform::ActionType::Button;
    // Controls already held when the action is enabled count, looked at in the next frame.
    bool startIfHeld = false;
    std::vector<InteractionDef> interactionList;
};

struct MapDef {
    std::string name;
    std::vector<ActionDef> actions;
    std::vector<BindingDef> bindings;
    int firstBinding = 0;  // where the map's bindings begin in ActionsDef::bindings
};

struct ActionsDef {
    std::string name;
    std::vector<MapDef> maps;
    std::vector<platform::InputControlScheme> controlSchemes;
    // Every map's bindings as the game sees them, map after map (made by the loader).
    std::vector<platform::InputBinding> bindings;
};

// Errors read "file: /json/pointer: what was expected".
bool parseActionsDef(std::string_view json, std::string_view file, ActionsDef& out,
                     std::string* error);

class ActionAsset;
class ActionMap;

class Action final : public platform::InputAction {
  public:
    Action(const ActionDef& def, const MapDef& mapDef, int index, ActionMap& map);
    ~Action() override;

    std::string_view name() const override { return def_.name; }
    platform::ActionType type() const override { return def_.type; }
    platform::ActionPhase phase() const override { return phase_; }
    platform::InputActionMap& actionMap() const override;
    bool enabled() const override { return enabled_; }
    void enable() override;
    void disable() override;
    bool triggered() const override;
    bool wasPressedThisFrame() const override;
    bool wasReleasedThisFrame() const override;
    bool isPressed() const override { return enabled_ && down_; }
    platform::Vec2 readVec2() const override;
    platform::ActionEvent& started() override { return started_; }
    platform::ActionEvent& performed() override { return performed_; }
    platform::ActionEvent& canceled() override { return canceled_; }

    // Driven by the action system.
    void onControl(ControlId c, double now, const InputDevices& devices);
    void onTimers(double now);
    void onInitialCheck(double now, const InputDevices& devices);
    bool wantsInitialCheck() const { return pendingCheck_; }
    // The map's binding mask or devices changed which bindings are active: what is in
    // progress on a binding now excluded is cancelled; controls held on a binding now
    // included do not count as a press.
    void onBindingsChanged(double now, const InputDevices& devices);

  private:
    struct Member {
        ControlId control;
        int binding = -1;  // index in the map's bindings
        CompositePart part = CompositePart::None;
    };
    struct Group {
        bool composite = false;
        bool plain = false;  // no interactions: feeds the default source
        // A single binding's controls, or every part's controls of a composite.
        std::vector<Member> members;
        const std::vector<InteractionDef>* interactions = nullptr;
        float actuation = 0;
        platform::Vec2 value;
        int firstSource = 0, sourceCount = 0;
        bool uses(ControlId c, const ActionMap& map) const;
        void refresh(const InputDevices& d, const ActionMap& map);
    };
    struct Source {
        const InteractionDef* def = nullptr;  // nullptr: the default behaviour of the type
        int group = -1;                       // -1: the default over the plain groups
        platform::ActionPhase phase = platform::ActionPhase::Waiting;
        bool down = false;   // actuated past the press point (with release hysteresis)
        bool timer = false;  // Tap / Hold waiting for its duration
        double start = 0;
        platform::Vec2 lastValue;
    };

    void processSource(int s, double now);
    void processDefault(Source& src, int s, float act, platform::Vec2 value, double now);
    // Reports a source's phase change; returns false once the action got disabled.
    bool emit(int s, platform::ActionPhase p, platform::ActionPhase after, double now);
    bool fire(platform::ActionEvent& ev, platform::ActionPhase p, int s, double now);
    void takeOver(double now);
    int nextInProgress() const;
    float sourceActuation(const Source& src, platform::Vec2* value) const;
    void resetSources(bool fromCurrent);
    void updatePress();

    const ActionDef& def_;
    ActionMap& map_;
    std::vector<Group> groups_;
    std::vector<Source> sources_;
    int driver_ = -1;
    platform::ActionPhase phase_ = platform::ActionPhase::Disabled;
    bool enabled_ = false;
    bool pendingCheck_ = false;
    bool down_ = false;
    int defaultSource_ = -1;
    double startTime_ = 0;
    std::uint64_t performedFrame_ = 0, pressedFrame_ = 0, releasedFrame_ = 0;
    platform::ActionEvent started_, performed_, canceled_;
};

class ActionMap final : public platform::InputActionMap {
  public:
    ActionMap(const MapDef& def, ActionAsset& asset);
    std::string_view name() const override { return def_.name; }
    platform::InputActionAsset& asset() const override;
    int actionCount() const override { return static_cast<int>(actions_.size()); }
    platform::InputAction& action(int i) const override {
        return *actions_[static_cast<std::size_t>(i)];
    }
    platform::InputAction* findAction(std::string_view nameOrId) const override;
    bool enabled() const override;
    void enable() override;
    void disable() override;
    std::span<const platform::InputBinding> bindings() const override;
    const std::optional<platform::InputBinding>& bindingMask() const override { return mask_; }
    void setBindingMask(std::optional<platform::InputBinding> mask) override;
    const std::optional<platform::InputDeviceList>& devices() const override { return devices_; }
    void setDevices(std::optional<platform::InputDeviceList> devices) override;
    int findBinding(const platform::InputBinding& mask,
                    platform::InputAction*& action) const override;

    // Whether the binding (index in the map) may drive its action under the masks and
    // device lists of the map and the asset.
    bool bindingActive(int binding) const {
        return binding >= 0 && static_cast<std::size_t>(binding) < active_.size() &&
               active_[static_cast<std::size_t>(binding)] != 0;
    }
    // Works out the active bindings again and tells the actions when that changed.
    void applyMasks();

  private:
    const MapDef& def_;
    ActionAsset& asset_;
    std::vector<std::unique_ptr<Action>> actions_;
    std::optional<platform::InputBinding> mask_;
    std::optional<platform::InputDeviceList> devices_;
    std::vector<char> active_;   // per binding
    std::vector<char> touched_;  // per action, scratch of applyMasks
};

class ActionAsset final : public platform::InputActionAsset {
  public:
    explicit ActionAsset(std::shared_ptr<const ActionsDef> def);
    std::string_view name() const override { return def_->name; }
    int mapCount() const override { return static_cast<int>(maps_.size()); }
    platform::InputActionMap& map(int i) const override {
        return *maps_[static_cast<std::size_t>(i)];
    }
    platform::InputActionMap* findActionMap(std::string_view nameOrId) const override;
    platform::InputAction* findAction(std::string_view nameOrId) const override;
    bool contains(const platform::InputAction* action) const override;
    bool enabled() const override;
    void enable() override;
    void disable() override;
    std::unique_ptr<platform::InputActionAsset> clone() const override;
    std::unique_ptr<ActionAsset> instantiate() const;
    std::span<const platform::InputBinding> bindings() const override { return def_->bindings; }
    const std::optional<platform::InputBinding>& bindingMask() const override { return mask_; }
    void setBindingMask(std::optional<platform::InputBinding> mask) override;
    const std::optional<platform::InputDeviceList>& devices() const override { return devices_; }
    void setDevices(std::optional<platform::InputDeviceList> devices) override;
    std::span<const platform::InputControlScheme> controlSchemes() const override {
        return def_->controlSchemes;
    }
    int findBinding(const platform::InputBinding& mask,
                    platform::InputAction*& action) const override;

    const ActionsDef& definition() const { return *def_; }
    // Player-input components sharing this (loaded) instance; see PlayerInput.
    int users = 0;

  private:
    std::shared_ptr<const ActionsDef> def_;
    std::vector<std::unique_ptr<ActionMap>> maps_;
    std::optional<platform::InputBinding> mask_;
    std::optional<platform::InputDeviceList> devices_;
};

// Every enabled action, processed once a frame at the input step.
class ActionSystem {
  public:
    static ActionSystem& get();

    // Timers first (a hold reaching its duration at this frame's time), then the queued
    // device events in order with every enabled action seeing each change, then initial
    // state checks of freshly enabled actions.
    void beginFrame(double now, InputDevices& devices);
    std::uint64_t frame() const { return frame_; }
    double now() const { return now_; }

    void add(Action* a);
    void remove(Action* a);
    std::size_t enabledCount() const;

  private:
    static void onChange(void* self, ControlId c);
    std::vector<Action*> actions_;
    InputDevices* devices_ = nullptr;
    std::uint64_t frame_ = 0;
    double now_ = 0;
    int iterating_ = 0;
    bool holes_ = false;
};

// Loaded actions files, each once for the whole run. The scene loader resolves fields of
// asset type "InputActions" through this. nullptr with *error set when unusable.
const ActionAsset* loadInputActions(const std::string& path, std::string* error);
// The live instance behind a loaded asset (fields hold it read-only).
ActionAsset* sharedInstance(const platform::InputActionAsset* asset);

}  // namespace runtime
