// The pop-up trap's body: touching it kills, and the player is respawned a second later.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class popUpSUe : public platform::Behaviour {
    SL_TYPE(popUpSUe)
  public:
    // The Respawn component to call.
    platform::Ref<platform::Behaviour> resp;

    void onCollisionEnter(const platform::Collision& collision) override;
    void subRespawn();
};

}  // namespace game
