// The wrench's swing in the player's hand: the "hit" animation's events thrust the wrench out
// ahead and bring it back, so it strikes what stands in front of the player. The thrust
// travels over a few frames rather than in one jump, so the wrench meets whatever stands
// anywhere along its reach (a robot stopped at arm's length as well as one close by). The
// held weapons never collide with the player's own body.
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
    // How fast the hand travels out and back, in its parent's units a second.
    float thrustSpeed = 30;

    void onFirstFrame() override;
    void onFrame() override;
    void swingOut();
    void swingBack();

  private:
    std::vector<platform::Collider*> held_, body_;
    platform::Vec3 target_;
    bool moving_ = false;
};

}  // namespace game
