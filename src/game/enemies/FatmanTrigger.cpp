#include "game/enemies/FatmanTrigger.h"

#include "game/enemies/FatmanLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(FatmanTrigger, inst)

SL_DESCRIBE(FatmanTrigger, SL_FIELDS(playerEntered) SL_OPS(delayDrum, delaySus))

void FatmanTrigger::onCreate() {
    claimInstance(inst, *this);
}

// on trigger enter.
void FatmanTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || !Life::inst || Life::inst->dead || playerEntered) return;
    // After he has gone for good the trigger still fires, and nothing follows it.
    if (FatmanLife::inst) FatmanLife::inst->followPlayer = true;
    hazards::playOnPlayer("fscream", this);
    callLater("delayDrum", 0.4f);
    callLater("delaySus", 0.2f);
    playerEntered = true;
}

void FatmanTrigger::delayDrum() {
    hazards::playOnPlayer("drum", this);
}

void FatmanTrigger::delaySus() {
    hazards::playOnPlayer("sus", this);
}

}  // namespace game
