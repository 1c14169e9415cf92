// The wrench's swing in the player's hand: the "hit" animation's events push the wrench out
// ahead and bring it back, so it strikes what stands in front of the player. The held
// weapons never collide with the player's own body.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {
class Collider;
}

namespace game {

class handSwing : public platform::Behaviour {
    SL_TYPE(handSwing)
  public:
    // The held weapon that swings (the wrench).
    platform::Ref<platform::Transform> hand;
    // Its local position at rest (taken on the first frame) and at the end of the swing.
    platform::Vec3 restPosition;
    platform::Vec3 swingPosition;

    void onFirstFrame() override;
    void swingOut();
    void swingBack();

  private:
    std::vector<platform::Collider*> held_, body_;
};

}  // namespace game
