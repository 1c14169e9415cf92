/*
 * Hangs a player who enters turned past kMinYaw, unless Life is jumping, and switches the volume's
 * box off for a while after an exit.
 */
#include "game/player/climableRight.h"

#include "game/player/Life.h"
#include "game/player/climableeObj.h"
#include "game/player/ledge.h"

using namespace platform;

namespace game {

SL_DESCRIBE(climableRight, SL_FIELDS(lerpspeed) SL_OPS(reenablecollider))

void climableRight::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Life* life = Life::inst.get();
    if (!life || life->isJumping) return;
    Transform& player = other.transform();
    // A yaw of 180 goes on; 359.995 is read as 0 by entryYaw and stops here.
    if (entryYaw(player.localEulerAngles().y) <= kMinYaw) return;
    hangAtLedge(*this, player, lerpspeed, warned_);
}

void climableRight::onTriggerExit(Collider&) {
    pauseVolumeCollider(*this, kColliderOffTime);
}

void climableRight::reenablecollider() {
    resumeVolumeCollider(*this);
}

}  // namespace game
