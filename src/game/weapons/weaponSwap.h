// The weapon cycle: which weapon the player has out.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class weaponSwap : public platform::Behaviour {
    SL_TYPE(weaponSwap)
  public:
    static platform::Ref<weaponSwap> inst;

    bool isWernchActive = false;
    bool isGunActive = false;
    // The wrench the player holds, shown once it is owned.
    platform::Ref<platform::GameObject> wernch;
};

}  // namespace game
