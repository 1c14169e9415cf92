#include "game/flow/saveTrigger.h"

#include "game/debug/DebugManager.h"
#include "game/flow/saveAndLoad.h"

using namespace platform;

namespace game {

SL_DESCRIBE(saveTrigger, SL_FIELDS(saveNload, checkpointIndex))

void saveTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Every entry saves again; a checkpoint without its save slot says so instead of
    // dereferencing nothing.
    if (!saveNload) {
        DebugManager::LogWarning("saveTrigger: no save slot set on checkpoint");
        return;
    }
    saveNload->saveGame(checkpointIndex);
}

}  // namespace game
