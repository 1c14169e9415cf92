#include "game/enemies/RollerLife.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

void RollerLife::describe(TypeBuilder& t) {
    t.field("startPos", &RollerLife::startPos)
        .field("respawn", &RollerLife::respawn)
        .op("sub_respawn", &RollerLife::sub_respawn);
}
SL_REGISTER(RollerLife)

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
