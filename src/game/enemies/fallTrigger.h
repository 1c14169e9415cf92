// The cliff's edge: the player dropping over it is out of the fat man's reach.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class fallTrigger : public platform::Behaviour {
    SL_TYPE(fallTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
