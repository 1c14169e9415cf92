// The weapon pickup, and a robot's attack zone.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotController;

// The pickup: walking through it hands the player the wrench and the gun, for good (the
// preferences key "weapon" remembers it for later plays).
class weaponTriggerPlayer : public platform::Behaviour {
    SL_TYPE(weaponTriggerPlayer)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Beside a robot: a player who is still inside and within 3 m of the robot 3 s after
// coming in dies.
class weaponTrigger : public platform::Behaviour {
    SL_TYPE(weaponTrigger)
  public:
    bool playerisIn = false;
    platform::Ref<robotController> controller;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void isPlayerStillIn();
};

}  // namespace game
