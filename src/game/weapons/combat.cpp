#include "game/weapons/combat.h"

#include "game/input/MobileInputAdapter.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

SL_DESCRIBE(combat, SL_FIELDS(player, smoothTime, playerAnimator))

namespace {
constexpr int kHit = Animator::hash("hit");
constexpr int kShot = Animator::hash("shot");
}  // namespace

void combat::onFirstFrame() {
    if (player) playerAnimator = player->getComponentInChildren<Animator>();
}

void combat::onFrame() {
    // The touch flag is only read when the mouse is not held. With the gun out it is the
    // gun's to take: taken here, a touch player's taps would play the shot and never fire.
    bool requested = Input::getMouseButton(kMouseLeft) || Input::getPadTrigger(PadTrigger::Right);
    if (!requested) {
        const weaponSwap* swap = weaponSwap::inst.get();
        if (swap && swap->isGunActive && !swap->isWernchActive)
            requested = MobileInputAdapter::fireInputThisFrame;
        else
            requested = MobileInputAdapter::GetFireInput();
    }
    if (!requested || !playerAnimator || !weaponSwap::inst) return;
    int state = 0, layer = 0;
    if (weaponSwap::inst->isWernchActive)
        state = kHit, layer = 1;
    else if (weaponSwap::inst->isGunActive)
        state = kShot, layer = 2;
    else
        return;
    // A held button swings again once the last swing is over: fading in anew every frame
    // would hold the swing at its first frame, and its blow would never land.
    if (playerAnimator->isInState(state, layer) || playerAnimator->isInTransition(layer)) return;
    playerAnimator->crossFade(state, smoothTime);
}

}  // namespace game
