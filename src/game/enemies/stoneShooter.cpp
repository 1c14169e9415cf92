/*
 * Creates a stone from the template at the launch point and gives its rigid body a starting
 * velocity computed from speed and angle.
 */
#include "game/enemies/stoneShooter.h"

#include <cmath>

#include "game/debug/DebugManager.h"
#include "platform/Input.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(stoneShooter,
            SL_FIELDS(LaunchPoint, stonePrefab, launchSpeed, launchAngle) SL_OPS(launchStone))

void stoneShooter::onFrame() {
    // Read from the keyboard itself, not through the action map.
    if (Input::getKeyDown(Key::C)) launchStone();
}

void stoneShooter::launchStone() {
    if (!LaunchPoint || !stonePrefab) {
        DebugManager::LogError("stoneShooter: no launch point or stone template set", this);
        return;
    }
    GameObject* stone = instantiate(*stonePrefab, LaunchPoint->position(), Quat::identity());
    RigidBody* body = stone ? stone->getComponent<RigidBody>() : nullptr;
    // Covers both a failed instantiation and a stone without a rigid body.
    if (!body) {
        DebugManager::LogError("stoneShooter: the stone template has no rigid body", this);
        return;
    }
    // Degrees to radians, as sin and cos expect. The defaults, 10 m/s at 45 degrees, give about
    // 7.07 upward and 7.07 along z.
    const float a = launchAngle * 0.017453292f;
    // Along the lane (+z) and up; x stays 0.
    body->setVelocity({0, launchSpeed * std::sin(a), launchSpeed * std::cos(a)});
}

}  // namespace game
