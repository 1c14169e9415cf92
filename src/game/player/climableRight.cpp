#include "game/player/climableRight.h"

#include "game/player/Life.h"
#include "game/player/climableeObj.h"
#include "game/player/ledge.h"

using namespace platform;

namespace game {

void climableRight::describe(TypeBuilder& t) {
    t.field("lerpspeed", &climableRight::lerpspeed)
        .op("reenablecollider", &climableRight::reenablecollider);
}
SL_REGISTER(climableRight)

void climableRight::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Life* life = Life::inst.get();
    if (!life || life->isJumping) return;
    Transform& player = other.transform();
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
