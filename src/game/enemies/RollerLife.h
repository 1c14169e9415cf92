// The roller itself: it kills the player it runs into and, after the respawn, goes back to
// where it stood at the start, held in place until its trigger releases it again.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class RollerLife : public platform::Behaviour {
    SL_TYPE(RollerLife)
  public:
    platform::Vec3 startPos;
    // The object carrying the Respawn component to call.
    platform::Ref<platform::GameObject> respawn;

    void onFirstFrame() override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void sub_respawn();
};

}  // namespace game
