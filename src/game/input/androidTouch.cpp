/*
 * Registers a component type whose description adds no fields or operations.
 */
#include "game/input/androidTouch.h"

namespace game {

void androidTouch::describe(platform::TypeBuilder&) {}
SL_REGISTER(androidTouch)

}  // namespace game
