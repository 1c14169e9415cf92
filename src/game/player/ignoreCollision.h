// Stops this object's box from colliding with any crate that touches it.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class ignoreCollision : public platform::Behaviour {
    SL_TYPE(ignoreCollision)
  public:
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
