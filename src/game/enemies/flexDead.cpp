#include "game/enemies/flexDead.h"

#include "game/enemies/hazardCalls.h"

using namespace platform;

namespace game {

void flexDead::describe(TypeBuilder& t) {
    t.field("respwan", &flexDead::respwan).op("Sub_respawn", &flexDead::Sub_respawn);
}
SL_REGISTER(flexDead)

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
