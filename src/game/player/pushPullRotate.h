// Turns a crate round when a pull starts, from an animation event.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class pushPullRotate : public platform::Behaviour {
    SL_TYPE(pushPullRotate)
  public:
    // Animation event.
    void pullDefiner();
};

}  // namespace game
