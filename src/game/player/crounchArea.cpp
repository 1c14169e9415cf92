/*
 * Sets Life's isCrounching on enter and clears it on exit for colliders tagged Player, leaving it
 * alone when there is no Life.
 */
#include "game/player/crounchArea.h"

#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_DESCRIBE(crounchArea, )

void crounchArea::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player") && Life::inst) Life::inst->isCrounching = true;
}

void crounchArea::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player") && Life::inst) Life::inst->isCrounching = false;
}

}  // namespace game
