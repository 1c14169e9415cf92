/*
 * Player entry sets startRobot, which robotController::onFrame requires before it hunts.
 */
#include "game/enemies/robotTrigger.h"

#include "game/enemies/hazardCalls.h"
#include "game/enemies/robotController.h"

using namespace platform;

namespace game {

SL_DESCRIBE(robotTrigger, SL_FIELDS(RobotBodies))

void robotTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    if (robotController::inst) robotController::inst->startRobot = true;
    // Empty slots and objects without a robotController are skipped; listing the newest robot too
    // changes nothing.
    for (const Ref<GameObject>& body : RobotBodies)
        if (auto* cont = body ? body->getComponent<robotController>() : nullptr)
            cont->startRobot = true;
}

}  // namespace game
