#include "game/enemies/flexDead.h"

#include "game/enemies/hazardCalls.h"

using namespace platform;

namespace game {

SL_DESCRIBE(flexDead, SL_FIELDS(respwan) SL_OPS(Sub_respawn))

// on trigger enter. Each of the player's colliders may report the same death; the respawn
// guard keeps that to one life.
void flexDead::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    if (hazards::killPlayer(this)) callLater("Sub_respawn", 3.0f);
}

void flexDead::Sub_respawn() {
    hazards::respawnOn(respwan.get(), this);
}

}  // namespace game
