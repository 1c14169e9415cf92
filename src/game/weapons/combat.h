// The player's attack: the wrench's "hit" swing or the gun's "shot" while the attack button
// is held (or a touch fire tap came in).
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class combat : public platform::Behaviour {
    SL_TYPE(combat)
  public:
    platform::Ref<platform::GameObject> player;
    // Normalized duration of the cross-fade into the attack.
    float smoothTime = 0.1f;
    platform::Ref<platform::Animator> playerAnimator;

    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace game
