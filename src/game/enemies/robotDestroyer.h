// Sits on a robot's root: once its robot is dead and the player dies in the same fight, the
// robot parts lying loose in the level are cleared a second later.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotDestroyer : public platform::Behaviour {
    SL_TYPE(robotDestroyer)
  public:
    // Set by its robot at death.
    bool isDead = false;

    void onFrame() override;
    // Destroys every object tagged "leg" that has no parent.
    void delayDestroy();
};

}  // namespace game
