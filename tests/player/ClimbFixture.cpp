/*
 * Gives the probe an empty description and registers it by type.
 */
#include "ClimbFixture.h"

namespace climb_test {
void ClimbAnimatorProbe::describe(platform::TypeBuilder&) {}
SL_REGISTER(ClimbAnimatorProbe)
}  // namespace climb_test
