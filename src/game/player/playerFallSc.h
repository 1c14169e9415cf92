// Watches the player while airborne: plays the fall animation when the ground is far below
// and ends a long jump as soon as the body starts coming down.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class playerFallSc : public platform::Behaviour {
    SL_TYPE(playerFallSc)
  public:
    platform::Ref<platform::CharacterMover> controller;
    float jumpSmoothTime{};
    // Vertical speed below which the body counts as falling.
    float lastVerticalVelocity = 0.0f;

    void onFirstFrame() override;
    void onFrame() override;

    // Animation event.
    void falseToIdle();
};

}  // namespace game
