/*
 * Registers PhysProbe with the platform's type system, with an empty description.
 */
#include "Fixture.h"

namespace physics_test {
void PhysProbe::describe(platform::TypeBuilder&) {}
SL_REGISTER(PhysProbe)
}  // namespace physics_test
