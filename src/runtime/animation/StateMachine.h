// The animator's evaluation, free of the object model: parameter values, each layer's current
// and next state, transitions, cross-fades, the events crossed and the root motion produced
// by one update. The component feeds it time and hands its results to the object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "runtime/animation/Controller.h"

namespace runtime {

struct FiredEvent {
    const AnimEvent* event = nullptr;
    int layer = 0;
    int state = 0;
};

class StateMachine {
  public:
    // Resets every layer to its default state and every parameter to its default. The only
    // place that allocates.
    void bind(const AnimatorController* controller);
    const AnimatorController* controller() const { return ctl_; }

    // Parameters by id; an unknown id or a value of another type is ignored (reads give 0).
    bool setBool(int id, bool v);
    bool getBool(int id) const;
    bool setFloat(int id, float v);
    float getFloat(int id) const;
    bool setInt(int id, int v);
    int getInt(int id) const;
    bool setTrigger(int id, bool set);
    bool getTrigger(int id) const;
    // Bumped on every parameter change, so observers can refresh lazily.
    std::uint32_t paramVersion() const { return paramVersion_; }

    // Advances every layer by dt seconds of animator time (already scaled by the animator's
    // speed). Fills events() and the root motion of this update.
    void update(float dt);
    const std::vector<FiredEvent>& events() const { return events_; }
    // Root motion of the last update, in the object's local frame.
    platform::Vec3 rootDeltaPosition() const { return rootPos_; }
    float rootDeltaYaw() const { return rootYaw_; }
    bool hasRootMotion() const { return hasRoot_; }

    // False when no layer (or not the given one) has the state.
    bool crossFade(int stateId, float normalizedDuration, int layer);
    bool play(int stateId, int layer, float normalizedTime);

    int layerCount() const { return static_cast<int>(layers_.size()); }
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float w);
    // Index of the state the layer is in (the one it leaves during a transition), or -1.
    int currentState(int layer) const;
    int nextState(int layer) const;
    int currentStateId(int layer) const;
    float normalizedTime(int layer) const;
    bool inTransition(int layer) const;
    // Progress of the layer's transition, 0..1 (0 when none).
    float transitionProgress(int layer) const;
    // Bumped whenever the current state of layer 0 changes.
    std::uint32_t stateVersion() const { return stateVersion_; }

  private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        int state = 0;
        double time = 0;    // seconds in the state, unwrapped
        bool fresh = true;  // the next advance includes time 0 (events at the start)
        double prevNormalized = 0;
        int next = -1;
        double nextTime = 0;
        bool nextFresh = true;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 1;
    };

    const Value* value(int id, ParamType type) const;
    Value* value(int id, ParamType type);
    // Advances one state's time; collects its events and its root motion delta.
    void advance(int layer, int state, double& time, bool& fresh, double dt, platform::Vec3& dPos,
                 float& dYaw);
    bool conditionsHold(const Transition& t, const Layer& l, const StateDef& from) const;
    // One layer's step: its state's time, a fade in progress, whether it moves the root.
    bool advanceLayer(int layer, float dt, platform::Vec3& pos, float& yaw);
    bool advanceFade(int layer, float dt, platform::Vec3& pos, float& yaw);
    // The first transition whose conditions hold starts (any-state ones first).
    void takeTransition(int layer);
    void blendRootMotion(const platform::Vec3& pos, float yaw, float weight);
    void consumeTriggers(const Transition& t);
    void start(int layer, int to, float seconds);
    void setCurrent(Layer& l, int layerIndex, int state, double time);
    float stateLength(int layer, int state) const;

    const AnimatorController* ctl_ = nullptr;
    std::vector<Value> values_;
    std::vector<Layer> layers_;
    std::vector<FiredEvent> events_;
    platform::Vec3 rootPos_;
    float rootYaw_ = 0;
    bool hasRoot_ = false;
    std::uint32_t paramVersion_ = 0;
    std::uint32_t stateVersion_ = 0;
};

}  // namespace runtime
