// Hang volume on a climbable object, for a player facing the other way along the lane.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class climableRight : public platform::Behaviour {
    SL_TYPE(climableRight)
  public:
    // How much of the way to the hang position the snap covers (0..1).
    float lerpspeed = 1.0f;

    // A player turned more than this (local yaw, degrees) is taken into the hang.
    static constexpr float kMinYaw = 140.0f;
    static constexpr float kColliderOffTime = 0.5f;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void reenablecollider();

  private:
    bool warned_ = false;
};

}  // namespace game
