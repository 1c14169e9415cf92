// A death zone with nothing after it: the player dies on entering and no respawn follows
// from here; the death overlay takes over.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class dead : public platform::Behaviour {
    SL_TYPE(dead)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
