// Hang volume on a climbable object, for a player facing into the lane's forward side.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class climableeObj : public platform::Behaviour {
    SL_TYPE(climableeObj)
  public:
    // How much of the way to the hang position the snap covers (0..1).
    float lerpspeed = 1.0f;

    // A player turned less than this (world yaw, degrees) is taken into the hang.
    static constexpr float kMaxYaw = 50.0f;
    // The volume stays off this long after anything leaves it.
    static constexpr float kColliderOffTime = 0.5f;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void reenablecollider();

  private:
    bool warned_ = false;
};

// Shared by the climbable-object volumes: turns the volume's own box collider off and
// schedules "reenablecollider" to turn it back on.
void pauseVolumeCollider(platform::Behaviour& volume, float seconds);
void resumeVolumeCollider(platform::Behaviour& volume);

}  // namespace game
