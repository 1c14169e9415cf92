// A death zone that brings the player back: dead on entry, respawned 3 s later.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class flexDead : public platform::Behaviour {
    SL_TYPE(flexDead)
  public:
    // The object carrying the Respawn component to call.
    platform::Ref<platform::GameObject> respwan;

    void onTriggerEnter(platform::Collider& other) override;
    void Sub_respawn();
};

}  // namespace game
