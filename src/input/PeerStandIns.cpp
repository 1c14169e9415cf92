// Stand-ins for the climbing system's and the weapon cycle's single instances, so the touch
// code links before those components are in the build. They are weak: the components' own
// definitions replace them as soon as they are linked in.
#include "player/climbsys.h"
#include "weapons/weaponSwap.h"

namespace game {

__attribute__((weak)) platform::Ref<climbsys> climbsys::inst;
__attribute__((weak)) void climbsys::climb() {}
__attribute__((weak)) platform::Ref<weaponSwap> weaponSwap::inst;

}  // namespace game
