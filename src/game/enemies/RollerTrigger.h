// The volume ahead of the roller: the player passing it releases the roller (once per life).
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class RollerTrigger : public platform::Behaviour {
    SL_TYPE(RollerTrigger)
  public:
    // The roller's object; it has a rigid body.
    platform::Ref<platform::GameObject> roller;
    bool rolled = false;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void delaySus();

  private:
    platform::RigidBody* rollerBody();
};

}  // namespace game
