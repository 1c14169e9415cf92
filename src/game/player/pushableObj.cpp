/*
 * Raises the shared isPushing flag on Life when a player who is moving enters the trigger; an
 * animation event lowers it again through offpushing.
 */
#include "game/player/pushableObj.h"

#include "game/player/Life.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(pushableObj, SL_OPS(offpushing))

void pushableObj::onTriggerEnter(Collider& other) {
    Life* life = Life::inst.get();
    if (life && other.compareTag("Player") && life->isMoving) life->isPushing = true;
}

void pushableObj::offpushing() {
    if (Life* life = Life::inst.get()) life->isPushing = false;
}

}  // namespace game
