/*
 * Brings a new robot into the fight, either hunting or waiting. Both requests go through spawn(),
 * which copies the template, points the final trigger at the copy's first child and sets
 * respawned. While that flag is set, further requests return at once.
 */
#include "game/enemies/RobotRespawn.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/finalRobotTrigger.h"
#include "game/enemies/hazardCalls.h"
#include "game/enemies/robotController.h"
#include "game/links/gameLinks.h"

using namespace platform;

namespace game {

SL_INSTANCE(RobotRespawn, inst)

SL_DESCRIBE(RobotRespawn, SL_FIELDS(Robot, respPoint, Playerresp, respawned, rbTrigger)
                              SL_OPS(multiRespawn, Respawn))

void RobotRespawn::onCreate() {
    claimInstance(inst, *this);
}

void RobotRespawn::onFirstFrame() {
    respawned = false;
}

GameObject* RobotRespawn::spawn() {
    // Neither failure return sets respawned, so a later request can still try again.
    if (!Robot || !respPoint) {
        DebugManager::LogError("RobotRespawn: no robot template or spawn point set", this);
        return nullptr;
    }
    GameObject* copy = instantiate(*Robot, respPoint->position(), Quat::identity());
    if (copy->transform().childCount() == 0) {
        DebugManager::LogError("RobotRespawn: the robot template has no body", this);
        return nullptr;
    }
    GameObject* body = &copy->transform().child(0)->gameObject();
    if (rbTrigger) rbTrigger->robot = body;
    respawned = true;
    return body;
}

void RobotRespawn::multiRespawn() {
    if (respawned) return;
    // Counted before the spawn, so a kill still counts when spawn() fails, but not when the guard
    // above drops the request.
    if (gameLinks::manager) ++gameLinks::manager->killCount();
    GameObject* body = spawn();
    if (!body) return;
    if (auto* cont = body->getComponent<robotController>()) cont->startRobot = true;
    if (robotController::inst) robotController::inst->startRobot = true;
}

void RobotRespawn::Respawn() {
    if (respawned) return;
    // The player is brought back first, whether or not a robot can be spawned.
    hazards::respawnOn(Playerresp.get(), this);
    spawn();
}

}  // namespace game
