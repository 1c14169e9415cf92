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
    // The touch flag is only taken when the mouse is not held, so the gun may still see it.
    const bool requested = Input::getMouseButton(kMouseLeft) || MobileInputAdapter::GetFireInput();
    if (!requested || !playerAnimator || !weaponSwap::inst) return;
    if (weaponSwap::inst->isWernchActive)
        playerAnimator->crossFade(kHit, smoothTime);
    else if (weaponSwap::inst->isGunActive)
        playerAnimator->crossFade(kShot, smoothTime);
}

}  // namespace game
