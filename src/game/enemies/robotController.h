// A walking robot of a fight: it chases the player on the navigation mesh, stops to swing
// its weapon when close, and loses 10 of its "blood" to every wrench or bullet hit.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotController : public platform::Behaviour {
    SL_TYPE(robotController)
  public:
    // The most recently created robot.
    static platform::Ref<robotController> inst;

    // Straight-line distance to the player, in metres, updated every hunting frame.
    float dist_bet_player = 0;
    // Health: the wrench and each bullet take 10.
    float blood = 100;
    // The robot hunts only while this is true.
    bool startRobot = false;
    bool isDead = false;
};

}  // namespace game
