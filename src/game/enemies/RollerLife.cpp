#include "game/enemies/RollerLife.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(RollerLife, SL_FIELDS(startPos, respawn) SL_OPS(sub_respawn))

void RollerLife::onFirstFrame() {
    startPos = transform().position();
}

// on collision enter.
void RollerLife::onCollisionEnter(const Collision& collision) {
    if (!hazards::isPlayer(collision)) return;
    // Straight to the engine log, not through the logging gate.
    logInfo("Hit the player");
    if (hazards::killPlayer(this)) callLater("sub_respawn", 3.0f);
}

void RollerLife::sub_respawn() {
    hazards::respawnOn(respawn.get(), this);
    transform().setPosition(startPos);
    // Held where it started until its trigger releases it again.
    if (RigidBody* body = getComponent<RigidBody>()) body->isKinematic = true;
}

}  // namespace game
