// The "Animator" component: a controller asset, its state machine, and the hand-over of
// animation events and root motion to the object it animates.
#pragma once

#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Registry.h"
#include "runtime/animation/Controller.h"
#include "runtime/animation/StateMachine.h"
#include "runtime/core/System.h"

namespace runtime {

class AnimationSystem;

class AnimatorComponent final : public platform::Animator {
  public:
    static void describe(platform::TypeBuilder& t);

    // Scene-set fields.
    platform::Asset<AnimatorController> controller;
    bool applyRootMotion = true;
    float speedField = 1;  // registered as "speed"
    // Shown in the state dump, refreshed as they change: layer 0's current state and every
    // parameter as "name=value" separated by spaces.
    std::string state;
    std::string parameters;

    // platform::Animator
    void setBool(int id, bool v) override;
    bool getBool(int id) const override;
    void setFloat(int id, float v) override;
    float getFloat(int id) const override;
    void setInt(int id, int v) override;
    int getInt(int id) const override;
    void setTrigger(int id) override;
    void resetTrigger(int id) override;
    void crossFade(int stateId, float normalizedDuration, int layer = -1) override;
    void play(int stateId, int layer = -1, float normalizedTime = 0) override;
    int layerCount() const override;
    float layerWeight(int layer) const override;
    void setLayerWeight(int layer, float w) override;
    int currentStateId(int layer = 0) const override;
    bool isInState(int stateId, int layer = 0) const override;
    float currentNormalizedTime(int layer = 0) const override;
    bool isInTransition(int layer = 0) const override;
    float speed() const override { return speedField; }
    void setSpeed(float s) override { speedField = s; }
    using platform::Animator::crossFade;
    using platform::Animator::getBool;
    using platform::Animator::getFloat;
    using platform::Animator::getInt;
    using platform::Animator::play;
    using platform::Animator::resetTrigger;
    using platform::Animator::setBool;
    using platform::Animator::setFloat;
    using platform::Animator::setInt;
    using platform::Animator::setTrigger;

    void onEnable() override;
    void onDisable() override;

    // One update of `dt` game seconds (the system calls it).
    void tick(float dt);
    const StateMachine& machine() const { return sm_; }

  private:
    friend class AnimationSystem;
    // Binds the controller field if it changed (scenes and run-time code set it after
    // creation); the only step that allocates.
    void ensureBound() const;
    void fireEvents();
    void applyRoot();
    void refreshDump();

    mutable StateMachine sm_;
    mutable const AnimatorController* bound_ = nullptr;
    mutable bool everBound_ = false;
    const AnimatorController* dumpBound_ = nullptr;
    std::uint32_t dumpStateVersion_ = ~0u;
    std::uint32_t dumpParamVersion_ = ~0u;
    AnimationSystem* system_ = nullptr;
};

class AnimationSystem final : public System {
  public:
    void update(World& world, float dt) override;
    void shutdown(World&) override;

    void add(AnimatorComponent* a);
    void remove(AnimatorComponent* a);
    std::size_t count() const { return animators_.size(); }

  private:
    std::vector<AnimatorComponent*> animators_;  // creation order
    std::vector<AnimatorComponent*> scratch_;
};

}  // namespace runtime
