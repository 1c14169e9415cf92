// The spawner of a fight: a fresh robot after each of the first two kills (it hunts at
// once), and a dormant one after the drill has killed the player (the fight starts over).
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class finalRobotTrigger;

class RobotRespawn : public platform::Behaviour {
    SL_TYPE(RobotRespawn)
  public:
    static platform::Ref<RobotRespawn> inst;

    // The robot template: a root whose first child carries the robotController.
    platform::Ref<platform::GameObject> Robot;
    // Where new robots appear.
    platform::Ref<platform::Transform> respPoint;
    // The player's respawn (its operation "respawn") used after a drill kill.
    platform::Ref<platform::Behaviour> Playerresp;
    // True from a spawn until the new robot's first frame: a second request is ignored.
    bool respawned = false;
    platform::Ref<finalRobotTrigger> rbTrigger;

    void onCreate() override;
    void onFirstFrame() override;

    // A kill: counts it and brings a robot that hunts at once.
    void multiRespawn();
    // The drill killed the player: the player respawns and a dormant robot waits.
    void Respawn();

  private:
    // A copy of the template at the spawn point; its first child, or nullptr.
    platform::GameObject* spawn();
};

}  // namespace game
