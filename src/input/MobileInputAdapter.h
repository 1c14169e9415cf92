// Turns touch gestures into the player's actions; also the switch that picks where the
// player's movement comes from (touch or the keyboard's "movement" action).
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class MobileInputAdapter : public platform::Behaviour {
    SL_TYPE(MobileInputAdapter)
  public:
    static platform::Ref<MobileInputAdapter> instance;

    bool useMobileInput = false;
    bool autoDetectMobile = true;
    platform::Vec2 movementInput;

    static bool IsMobileInputActive();
    static platform::Vec2 GetStaticMovementInput();
    platform::Vec2 GetMovementInput() const { return movementInput; }

    void onCreate() override;
    void onFirstFrame() override;
};

}  // namespace game
