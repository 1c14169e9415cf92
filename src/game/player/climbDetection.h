// Trigger volume on the player: tells the player controller while it overlaps a climbable
// object.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class climbDetection : public platform::Behaviour {
    SL_TYPE(climbDetection)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    // A climbable object's volume turns itself off whenever anything leaves it, and a
    // collider turned off ends its overlaps without an exit; the flag is cleared here then.
    void onPhysicsStep() override;

  private:
    platform::Ref<platform::Collider> touching_;
    bool tracking_ = false;
};

}  // namespace game
