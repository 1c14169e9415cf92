// A volume that wakes the newest robot and every robot it names when the player walks in.
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotTrigger : public platform::Behaviour {
    SL_TYPE(robotTrigger)
  public:
    // Robot objects carrying a robotController.
    std::vector<platform::Ref<platform::GameObject>> RobotBodies;

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
