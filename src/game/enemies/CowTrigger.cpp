#include "game/enemies/CowTrigger.h"

#include "game/enemies/CowLife.h"
#include "game/enemies/hazardCalls.h"

using namespace platform;

namespace game {

SL_INSTANCE(CowTrigger, inst)

SL_DESCRIBE(CowTrigger, SL_FIELDS(startCow) SL_OPS(delayDrum, delaySus))

void CowTrigger::onCreate() {
    claimInstance(inst, *this);
}

void CowTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || startCow) return;
    if (CowLife::inst && CowLife::inst->runningSource) CowLife::inst->runningSource->play();
    callLater("delayDrum", 1.4f);
    callLater("delaySus", 1.2f);
    startCow = true;
}

// A charge that ended before its stings came (the player already butted or in the water,
// the cow dead in it) does not start them: "drum2" loops, and nothing would stop it again.
bool CowTrigger::charging() const {
    return startCow && !(CowLife::inst && CowLife::inst->isdead);
}

void CowTrigger::delayDrum() {
    if (charging()) hazards::playOnPlayer("drum2", this);
}

void CowTrigger::delaySus() {
    if (charging()) hazards::playOnPlayer("sus", this);
}

}  // namespace game
