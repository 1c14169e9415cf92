#include "game/enemies/dead.h"

#include "game/enemies/hazardCalls.h"

using namespace platform;

namespace game {

SL_DESCRIBE(dead, )

// on trigger enter: every entry by the player kills again.
void dead::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other)) hazards::killPlayer(this);
}

}  // namespace game
