// The weapon cycle's single instance. The touch recognizer reads which weapon is out through
// it; the cycle itself (swapping, the wrench and the gun) is built with the weapons.
#include "game/weapons/weaponSwap.h"

namespace game {

SL_INSTANCE(weaponSwap, inst)

}  // namespace game
