/*
 * Sets startRobot on whichever robot `robot` points at when the player enters; with no robot, or
 * one without a robotController, nothing happens.
 */
#include "game/enemies/finalRobotTrigger.h"

#include "game/enemies/hazardCalls.h"
#include "game/enemies/robotController.h"

using namespace platform;

namespace game {

SL_DESCRIBE(finalRobotTrigger, SL_FIELDS(robot, bloodUI))

void finalRobotTrigger::onFirstFrame() {
    robot = findWithTag("Robot");
}

void finalRobotTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    if (auto* cont = robot ? robot->getComponent<robotController>() : nullptr)
        cont->startRobot = true;
}

}  // namespace game
