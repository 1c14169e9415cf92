// Life's climbing, hanging and ledge operations.
#include "player/Life.h"

namespace game {

// TODO(climb): climbing operations.
void Life::hang() {}
void Life::Climb() {}
void Life::climbtwo() {}
void Life::OffHanging() {}
void Life::climbOffObj() {}
void Life::renableController() {}
void Life::untriggerClimb() {}
void Life::LedgeClimb() {}
void Life::objClimb() {}

}  // namespace game
