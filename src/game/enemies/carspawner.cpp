/*
 * Queues every spawn on the first frame; each call then makes one car.
 */
#include "game/enemies/carspawner.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

SL_DESCRIBE(carspawner, SL_FIELDS(ArmyCar, spawnPoint) SL_OPS(spawnCars))

void carspawner::onFirstFrame() {
    // The index is the delay: i = 1 spawns after 1 s, i = 6 after 6 s.
    for (int i = 1; i <= 6; ++i) callLater("spawnCars", static_cast<float>(i));
}

void carspawner::spawnCars() {
    if (!ArmyCar || !spawnPoint) {
        DebugManager::LogError("carspawner: no army car template or spawn point set", this);
        return;
    }
    instantiate(*ArmyCar, spawnPoint->position(), Quat::identity());
}

}  // namespace game
