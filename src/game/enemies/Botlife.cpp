#include "game/enemies/Botlife.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_DESCRIBE(Botlife, SL_FIELDS(respawn, player_is_covered, bot_eye) SL_OPS(subRespawn, flash))

// on trigger enter. The player's mover and hit box both enter the volume in the same step;
// the eye shoots a living player only, so one walk-in is one shot and one sound.
void Botlife::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || player_is_covered) return;
    if (Life::inst && Life::inst->dead) return;
    hazards::playOnPlayer("shootRay", this);
    if (hazards::killPlayer(this)) callLater("subRespawn", 2.5f);
}

void Botlife::subRespawn() {
    hazards::respawnOn(respawn.get(), this);
}

void Botlife::flash() {
    if (!bot_eye) {
        DebugManager::LogError("Botlife: no eye light set", this);
        return;
    }
    bot_eye->range = 10;
}

}  // namespace game
