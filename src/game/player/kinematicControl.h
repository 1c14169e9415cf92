// Keeps the crate in front of the player kinematic unless it is held, so walking into a
// crate does not shove it.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class kinematicControl : public platform::Behaviour {
    SL_TYPE(kinematicControl)
  public:
    platform::Ref<platform::RigidBody> cachedRb;
    platform::Ref<platform::GameObject> lastBox;

    void onPhysicsStep() override;
};

}  // namespace game
