#include "game/enemies/popUpSUe.h"

#include "game/enemies/hazardCalls.h"

using namespace platform;

namespace game {

SL_DESCRIBE(popUpSUe, SL_FIELDS(resp) SL_OPS(subRespawn))

// on collision enter: the trap is solid, not a trigger volume.
void popUpSUe::onCollisionEnter(const Collision& collision) {
    if (!hazards::isPlayer(collision)) return;
    if (hazards::killPlayer(this)) callLater("subRespawn", 1.0f);
}

void popUpSUe::subRespawn() {
    hazards::respawnOn(resp.get(), this);
}

}  // namespace game
