#include "game/weapons/weaponSwap.h"

#include "game/input/MobileInputAdapter.h"
#include "game/links/gameLinks.h"
#include "game/player/Life.h"
#include "game/weapons/wrenchSwitch.h"
#include "platform/Animation.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

SL_DESCRIBE(weaponSwap,
            SL_FIELDS(wernch, gun, isWernchActive, isGunActive, weaponIndex, canUseWeapons)
                SL_OPS(switchToNothing, switchToWrench, switchToGun))
SL_INSTANCE(weaponSwap, inst)

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->setActive(on);
}
Animator* playerAnimator() {
    return Life::inst ? Life::inst->animator.get() : nullptr;
}
}  // namespace

void weaponSwap::onCreate() {
    claimInstance(inst, *this);
}

void weaponSwap::onFrame() {
    if (gameLinks::manager && gameLinks::manager->ownsWeapons()) {
        if (isWernchActive && isGunActive) {
            isWernchActive = true;
            isGunActive = false;
        }
        if (weaponIndex == 3) weaponIndex = 0;
        // One step per frame at most: a tap in the same frame as Tab stays raised for later.
        // On the pause screen Tab moves between its buttons and leaves the weapons alone.
        // The touch flag is read only when Tab did not step.
        if (!gameLinks::manager->isPaused() &&
            (Input::getKeyDown(Key::Tab) || Input::getPadButtonDown(PadButton::RightShoulder) ||
             MobileInputAdapter::GetWeaponSwapInput()))
            weaponIndex += 1;
    }
    if (weaponIndex == 0) {
        isWernchActive = false;
        isGunActive = false;
        show(gun, false);
        show(wernch, false);
        switchToNothing();
    } else if (weaponIndex == 1) {
        show(wernch, true);
        // The gun goes away too: coming from the gun through the held frame, it would
        // otherwise stay in the other hand.
        show(gun, false);
        isGunActive = false;
        switchToWrench();
        if (auto* sw = getComponent<wrenchSwitch>()) sw->canUseWrench = true;
        isWernchActive = true;
    } else if (weaponIndex == 2) {
        isWernchActive = false;
        isGunActive = true;
        show(wernch, false);
        show(gun, true);
        switchToGun();
    }
    // 3: the gun stays out for this frame; the next one wraps to no weapon.
}

void weaponSwap::switchToNothing() {
    if (Animator* a = playerAnimator()) {
        a->setLayerWeight(0, 1);
        a->setLayerWeight(1, 0);
        a->setLayerWeight(2, 0);
    }
}

void weaponSwap::switchToWrench() {
    if (Animator* a = playerAnimator()) {
        a->setLayerWeight(1, 1);
        a->setLayerWeight(2, 0);
    }
}

void weaponSwap::switchToGun() {
    if (Animator* a = playerAnimator()) {
        a->setLayerWeight(1, 0);
        a->setLayerWeight(2, 1);
    }
}

}  // namespace game
