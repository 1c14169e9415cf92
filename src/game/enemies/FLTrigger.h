// One of the fat man's watch zones: a player walking in upright while he is not chasing is
// seen, and shot where he stands. Crouching, he passes unseen.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class FLTrigger : public platform::Behaviour {
    SL_TYPE(FLTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
