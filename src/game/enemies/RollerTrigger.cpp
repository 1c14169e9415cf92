/*
 * Holds the roller kinematic, so that forces do not move it, until the player enters the volume.
 * The release also queues a sound for two seconds later.
 */
#include "game/enemies/RollerTrigger.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(RollerTrigger, SL_FIELDS(roller, rolled) SL_OPS(delaySus))

RigidBody* RollerTrigger::rollerBody() {
    // Looked up afresh on each call; callers must handle null, which has already been logged.
    RigidBody* body = roller ? roller->getComponent<RigidBody>() : nullptr;
    if (!body) DebugManager::LogError("RollerTrigger: no roller with a rigid body set", this);
    return body;
}

void RollerTrigger::onFirstFrame() {
    rolled = false;
    if (RigidBody* body = rollerBody()) body->isKinematic = true;
}

void RollerTrigger::onFrame() {
    // While the player is dead the roller may be released again on the next pass.
    if (Life::inst && Life::inst->dead) rolled = false;
}

// on trigger enter.
void RollerTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || rolled) return;
    // Set before the body is looked up, so further entries in this life queue no second sound.
    rolled = true;
    if (RigidBody* body = rollerBody()) body->isKinematic = false;
    callLater("delaySus", 2.0f);
}

void RollerTrigger::delaySus() {
    hazards::playOnPlayer("sus2", this);
}

}  // namespace game
