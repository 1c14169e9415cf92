// Stand-in for the weapon cycle's single instance, so the touch code links before that
// component is in the build. It is weak: the component's own definition replaces it as soon
// as it is linked in.
#include "weapons/weaponSwap.h"

namespace game {

__attribute__((weak)) platform::Ref<weaponSwap> weaponSwap::inst;

}  // namespace game
