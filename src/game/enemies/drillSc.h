// A robot's drill: it kills the player within 2 m of its robot, or on touching its volume,
// and two seconds later starts the fight over (the robot that killed is removed).
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotController;

class drillSc : public platform::Behaviour {
    SL_TYPE(drillSc)
  public:
    static constexpr float kReach = 2.0f;
    static constexpr float kRespawnDelay = 2.0f;

    // The drill's own robot.
    platform::Ref<robotController> rCont;

    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    // Delayed call after a kill.
    void Respawn();

    // The distance test: strictly between 0 (not measured yet) and the reach.
    static bool inReach(float distance) { return distance > 0 && distance < kReach; }

  private:
    void kill();
};

}  // namespace game
