/*
 * Raises playerCaught, which makes FatmanLife::onFrame() scream and shoot at any range; during a
 * chase it stays down, since the chase does its own shooting by distance.
 */
#include "game/enemies/FLTrigger.h"

#include "game/enemies/FatmanLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(FLTrigger, )

// on trigger enter.
void FLTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || !Life::inst) return;
    if (Life::inst->dead || Life::inst->isCrounching) return;
    FatmanLife* fatman = FatmanLife::inst;
    if (fatman && !fatman->followPlayer) fatman->playerCaught = true;
}

}  // namespace game
