// Turns touch gestures into the player's actions; also the switch that picks where the
// player's movement comes from (touch or the keyboard's "movement" action).
#pragma once

#include <string_view>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class MobileInputManager;

class MobileInputAdapter : public platform::Behaviour {
    SL_TYPE(MobileInputAdapter)
  public:
    platform::Ref<platform::PlayerInput> playerInput;
    platform::Ref<MobileInputManager> mobileInputManager;
    bool autoDetectMobile = true;
    bool useMobileInput = false;
    platform::Vec2 movementInput;
    // One-shot flags: raised by a gesture, taken by the first reader that polls.
    static bool fireInputThisFrame;
    static bool interactInputThisFrame;
    static bool weaponSwapInputThisFrame;
    static platform::Ref<MobileInputAdapter> instance;

    static bool IsMobileInputActive();
    static platform::Vec2 GetStaticMovementInput();
    platform::Vec2 GetMovementInput() const { return movementInput; }

    static bool GetFireInput();
    static void SetFireInput(bool value);
    static void TriggerInteract();
    static bool GetInteractInput();
    static void SetWeaponSwapInput(bool value);
    static bool GetWeaponSwapInput();

    void HandleMovementInput(platform::Vec2 v);
    void HandleJumpInput();
    void HandleCrouchInput();
    void HandleClimbInput();
    void HandleGrabInput();
    void HandleGrabReleaseInput();
    void HandleInteractInput();
    void HandleFireInput();
    void HandleWeaponSwapInput();

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onDisable() override;

  private:
    // The player may be called for this action: the player-input component's action set
    // has an action of that name.
    bool allowed(std::string_view action) const;
};

}  // namespace game
