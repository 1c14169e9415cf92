// On the player: touching an object tagged "Drill" kills. The respawn is the drill's.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class playerDrillDamage : public platform::Behaviour {
    SL_TYPE(playerDrillDamage)
  public:
    int blood = 100;

    void onFrame() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
