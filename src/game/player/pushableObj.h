// On a crate's push trigger: the player walking into it takes the push pose.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class pushableObj : public platform::Behaviour {
    SL_TYPE(pushableObj)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    // Animation event.
    void offpushing();
};

}  // namespace game
