/*
 * Tests the input action before the touch flag, so a frame answered by the action leaves a waiting
 * tap raised.
 */
#include "game/level/interactCommand.h"

#include "game/input/MobileInputAdapter.h"

namespace game {

platform::InputAction* findInteractAction(const platform::Asset<platform::InputActionAsset>& in) {
    return in ? in->findAction("interact") : nullptr;
}

bool interactCommand(const platform::InputAction* action) {
    if (action && action->triggered()) return true;
    return MobileInputAdapter::GetInteractInput();
}

}  // namespace game
