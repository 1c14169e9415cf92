// A robot eye watching a stretch of the level: it shoots the player who walks in uncovered.
// The hiding cart sets player_is_covered while the player is inside it.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class Botlife : public platform::Behaviour {
    SL_TYPE(Botlife)
  public:
    // The object carrying the Respawn component to call.
    platform::Ref<platform::GameObject> respawn;
    bool player_is_covered = false;
    platform::Ref<platform::Light> bot_eye;

    void onTriggerEnter(platform::Collider& other) override;
    void subRespawn();
    // Scene binding: the eye flares.
    void flash();
};

}  // namespace game
