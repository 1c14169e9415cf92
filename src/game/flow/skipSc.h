// Skips the scene it sits in: Space or Return (or the on-screen skip button) fades the
// screen, and a second later the next scene in build order loads.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class skipSc : public platform::Behaviour {
    SL_TYPE(skipSc)
  public:
    static constexpr float kSwitchDelay = 1.0f;

    platform::Ref<platform::Animator> anim;

    void onFrame() override;

    // One frame's worth of skipping: the fade, and the switch a second later. Bound to the
    // on-screen skip button, for touch screens.
    void skip();
    // Delayed call: the next scene in build order.
    void switchScene();
};

}  // namespace game
