// The weapon cycle: which weapon the player has out (none, the wrench, the gun), the hands'
// animator layers for each, and the Tab key / two-finger tap that steps through them.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class weaponSwap : public platform::Behaviour {
    SL_TYPE(weaponSwap)
  public:
    static platform::Ref<weaponSwap> inst;

    // The wrench the player holds.
    platform::Ref<platform::GameObject> wernch;
    // The gun the player holds.
    platform::Ref<platform::GameObject> gun;
    bool isWernchActive = false;
    bool isGunActive = false;
    // 0 no weapon, 1 wrench, 2 gun; 3 for the one frame after the gun is cycled away.
    int weaponIndex = 0;
    int canUseWeapons = 0;

    void onCreate() override;
    void onFrame() override;

    // Layer weights of the player's animator: 0 base, 1 wrench, 2 gun.
    void switchToNothing();
    void switchToWrench();
    void switchToGun();
};

}  // namespace game
