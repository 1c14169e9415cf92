// The interact command shared by everything the player operates with E or a tap: the
// "interact" action of the game's input actions, or the touch adapter's one-shot flag.
#pragma once

#include "platform/Input.h"
#include "platform/Registry.h"

namespace game {

// The action "interact" of the asset, or nullptr without an asset or without that action.
platform::InputAction* findInteractAction(const platform::Asset<platform::InputActionAsset>& in);

// True in a frame in which the action was triggered, or, only when it was not, when the
// touch interact flag is raised. Reading the flag lowers it, so one tap operates one
// component once; call it only where the result is acted on.
bool interactCommand(const platform::InputAction* action);

}  // namespace game
