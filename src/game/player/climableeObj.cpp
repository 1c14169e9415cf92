/*
 * Hangs a player who enters turned less than kMaxYaw, and holds the collider pause and resume that
 * climableRight uses too.
 */
#include "game/player/climableeObj.h"

#include "game/player/Life.h"
#include "game/player/ledge.h"

using namespace platform;

namespace game {

namespace {
const Name kReenableCollider = "reenablecollider";
}

SL_DESCRIBE(climableeObj, SL_FIELDS(lerpspeed) SL_OPS(reenablecollider))

void pauseVolumeCollider(Behaviour& volume, float seconds) {
    if (auto* box = volume.getComponent<BoxCollider>()) box->setEnabled(false);
    // The delayed call goes by name, so each volume type using this lists its own reenablecollider
    // in SL_OPS.
    volume.callLater(kReenableCollider, seconds);
}

void resumeVolumeCollider(Behaviour& volume) {
    if (auto* box = volume.getComponent<BoxCollider>()) box->setEnabled(true);
}

void climableeObj::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Transform& player = other.transform();
    // 359.995 counts as 0 and is accepted, while 355 stays 355 and is refused.
    if (entryYaw(player.eulerAngles().y) >= kMaxYaw) return;
    hangAtLedge(*this, player, lerpspeed, warned_);
}

void climableeObj::onTriggerExit(Collider&) {
    pauseVolumeCollider(*this, kColliderOffTime);
}

void climableeObj::reenablecollider() {
    resumeVolumeCollider(*this);
}

}  // namespace game
