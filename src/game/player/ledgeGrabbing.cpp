/*
 * Hangs a player on entry whatever the yaw, and on exit ends the hang at once but brings the mover
 * back only after kMoverBackAfter.
 */
#include "game/player/ledgeGrabbing.h"

#include "game/player/Life.h"
#include "game/player/ledge.h"

using namespace platform;

namespace game {

namespace {
const Name kReenableCont = "reenablecont";
}

SL_INSTANCE(ledgeGrabbing, inst)

SL_DESCRIBE(ledgeGrabbing, SL_FIELDS(lerpspeed, moveoffset) SL_OPS(reenablecont))

void ledgeGrabbing::onCreate() {
    claimInstance(inst, *this);
}

void ledgeGrabbing::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    hangAtLedge(*this, other.transform(), lerpspeed, warned_);
}

void ledgeGrabbing::onTriggerExit(Collider&) {
    if (Life* life = Life::inst.get()) life->isHanging = false;
    callLater(kReenableCont, kMoverBackAfter);
}

void ledgeGrabbing::reenablecont() {
    // Life is looked up afresh because this runs after a delay, when the player may be gone.
    Life* life = Life::inst.get();
    if (life && life->controller) life->controller->setEnabled(true);
}

}  // namespace game
