// The stone launcher: the C key throws a stone from the launch point, up and along the lane.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class stoneShooter : public platform::Behaviour {
    SL_TYPE(stoneShooter)
  public:
    platform::Ref<platform::Transform> LaunchPoint;
    // Template of a stone; it has a rigid body.
    platform::Ref<platform::GameObject> stonePrefab;
    float launchSpeed = 10;  // m/s
    float launchAngle = 45;  // degrees above the horizontal

    void onFrame() override;
    void launchStone();
};

}  // namespace game
