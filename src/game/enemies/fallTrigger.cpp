/*
 * Marks a living player's fall without killing: it sets the animator's "highFall" and FatmanLife's
 * playerFall, and does nothing when Life is missing or already dead.
 */
#include "game/enemies/fallTrigger.h"

#include "game/enemies/FatmanLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Animation.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(fallTrigger, )

// on trigger enter.
void fallTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || !Life::inst || Life::inst->dead) return;
    if (Life::inst->animator) Life::inst->animator->setBool("highFall", true);
    if (FatmanLife::inst) FatmanLife::inst->playerFall = true;
}

}  // namespace game
