// Life's crate operations: grabbing, letting go and detaching.
#include "player/Life.h"

namespace game {

// TODO(push): crate operations.
void Life::pull() {}
void Life::pulloff() {}
void Life::unparentPushObj() {}

}  // namespace game
