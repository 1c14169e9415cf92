// The fight's entrance: every time the player walks in, the fight's current robot wakes.
// The spawner points it at each new robot.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class finalRobotTrigger : public platform::Behaviour {
    SL_TYPE(finalRobotTrigger)
  public:
    // The robot object this volume wakes (the first one tagged "Robot" at the start).
    platform::Ref<platform::GameObject> robot;
    platform::Ref<platform::GameObject> bloodUI;

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
