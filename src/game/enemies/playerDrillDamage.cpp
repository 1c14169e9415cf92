/*
 * Kills the player by either of two routes: blood at zero or below on a frame, or a collision with
 * a "Drill" transform.
 */
#include "game/enemies/playerDrillDamage.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(playerDrillDamage, SL_FIELDS(blood))

void playerDrillDamage::onFrame() {
    if (blood <= 0) hazards::killPlayer(this);
}

void playerDrillDamage::onCollisionEnter(const Collision& collision) {
    if (collision.transform && collision.transform->compareTag("Drill")) hazards::killPlayer(this);
}

}  // namespace game
