/*
 * Overwrites the player's speed on Life when an object tagged Player enters; without a Life
 * instance nothing changes.
 */
#include "game/player/speedChanger.h"

#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_DESCRIBE(speedChanger, SL_FIELDS(changeSpeed))

void speedChanger::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player") && Life::inst)
        Life::inst->playerSpeed = changeSpeed;
}

}  // namespace game
