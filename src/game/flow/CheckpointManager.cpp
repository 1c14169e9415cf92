/*
 * Looks after two separate stores: a map in memory of positions by index, and one saved position
 * in Prefs under playerX, playerY and playerZ. The registry methods touch only the map; reading,
 * setting and clearing the last checkpoint touch only the preferences. onFrame ties four keys to
 * saving, loading, clearing and resetting, which work with the player and the saveAndLoad object
 * looked up in onCreate. Checkpoint loading is switched off and on through isTesting on that
 * object.
 */
#include "game/flow/CheckpointManager.h"

#include "game/debug/DebugManager.h"
#include "game/flow/saveAndLoad.h"
#include "game/player/Life.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_INSTANCE(CheckpointManager, inst)

void CheckpointManager::describe(TypeBuilder& t) {
    t.field("disableCheckpointLoading", &CheckpointManager::disableCheckpointLoading)
        .field("clearOnStart", &CheckpointManager::clearOnStart)
        .field("saveCheckpointKey", &CheckpointManager::saveCheckpointKey)
        .field("loadCheckpointKey", &CheckpointManager::loadCheckpointKey)
        .field("clearCheckpointKey", &CheckpointManager::clearCheckpointKey)
        .field("resetToStartKey", &CheckpointManager::resetToStartKey)
        .field("saveLoadSystem", &CheckpointManager::saveLoadSystem)
        .field("player", &CheckpointManager::player)
        .op(
            "RegisterCheckpoint",
            [](Component& c, const OpArg& a) {
                // Scripts and tools register the player's current position under an index.
                auto& m = static_cast<CheckpointManager&>(c);
                // The operation carries a single int, so the position has to come from the player;
                // without one, nothing is registered.
                if (m.player) m.RegisterCheckpoint(a.i, m.player->transform().position());
            },
            ArgKind::Int)
        .op("ClearRegistry", &CheckpointManager::ClearRegistry)
        .op("SetCheckpointLoadingEnabled", &CheckpointManager::SetCheckpointLoadingEnabled)
        .op("SaveCurrentPosition", &CheckpointManager::SaveCurrentPosition)
        .op("LoadLastCheckpoint", &CheckpointManager::LoadLastCheckpoint)
        .op("ClearAllCheckpoints", &CheckpointManager::ClearAllCheckpoints)
        .op("ResetToStartingPosition", &CheckpointManager::ResetToStartingPosition);
}
SL_REGISTER(CheckpointManager)

namespace {

// Moves the player with its character mover off, when there is a controller with a mover.
void placePlayerWithMoverOff(GameObject& player, Vec3 p) {
    // Without a Life or its controller this is null and the position is simply written. Otherwise
    // the mover ends up enabled, whatever its state was before the call.
    CharacterMover* mover = Life::inst ? Life::inst->controller.get() : nullptr;
    if (mover) mover->setEnabled(false);
    player.transform().setPosition(p);
    if (mover) mover->setEnabled(true);
}

}  // namespace

void CheckpointManager::onCreate() {
    // The first registry of a scene stays; a second one removes its own object.
    if (!platform::claimInstance(inst, *this, platform::InstancePolicy::FirstStays)) return;
    // Both lookups overwrite what the scene stored in these fields. Either may find nothing, which
    // is why the operations below test them before use.
    saveLoadSystem = findFirst<saveAndLoad>();
    player = findWithTag("Player");
}

void CheckpointManager::onFirstFrame() {
    if (clearOnStart) {
        ClearAllCheckpoints();
        DebugManager::Log("CheckpointManager: Cleared all checkpoints on start");
    }
    // Works in one direction: when disableCheckpointLoading is false, isTesting keeps the value it
    // already has on the saveAndLoad object.
    if (disableCheckpointLoading && saveLoadSystem) {
        saveLoadSystem->isTesting = true;
        DebugManager::Log("CheckpointManager: Checkpoint loading disabled (isTesting = true)");
    }
}

void CheckpointManager::onFrame() {
    // The four tests are independent, so keys pressed in the same frame all act, in this order:
    // save, load, clear, reset.
    if (Input::getKeyDown(saveCheckpointKey)) SaveCurrentPosition();
    if (Input::getKeyDown(loadCheckpointKey)) LoadLastCheckpoint();
    if (Input::getKeyDown(clearCheckpointKey)) ClearAllCheckpoints();
    if (Input::getKeyDown(resetToStartKey)) ResetToStartingPosition();
}

void CheckpointManager::RegisterCheckpoint(int index, Vec3 position) {
    auto it = checkpointRegistry.find(index);
    // An index registered again gets the new position. The lookup is needed because emplace leaves
    // an existing entry unchanged.
    if (it != checkpointRegistry.end()) {
        it->second = position;
        DebugManager::LogFormat("CheckpointManager: Updated checkpoint {0} at {1}", index,
                                position);
    } else {
        checkpointRegistry.emplace(index, position);
        DebugManager::LogFormat("CheckpointManager: Registered checkpoint {0} at {1}", index,
                                position);
    }
}

Vec3 CheckpointManager::GetCheckpointPosition(int index) {
    auto it = checkpointRegistry.find(index);
    if (it != checkpointRegistry.end()) return it->second;
    DebugManager::LogWarning(
        platform::format("CheckpointManager: Checkpoint {0} not found in registry!", index));
    // Zero can also be a registered position, so a caller that must tell the two cases apart asks
    // HasCheckpoint first.
    return Vec3::zero();
}

bool CheckpointManager::HasCheckpoint(int index) const {
    return checkpointRegistry.count(index) != 0;
}

void CheckpointManager::ClearRegistry() {
    checkpointRegistry.clear();
    DebugManager::Log("CheckpointManager: Cleared checkpoint registry");
}

Vec3 CheckpointManager::GetLastCheckpointPosition() const {
    // A missing key reads as 0, so with nothing saved the result is (0, 0, 0).
    return {Prefs::getFloat("playerX", 0), Prefs::getFloat("playerY", 0),
            Prefs::getFloat("playerZ", 0)};
}

void CheckpointManager::SetCheckpointPosition(Vec3 position) {
    Prefs::setFloat("playerX", position.x);
    Prefs::setFloat("playerY", position.y);
    Prefs::setFloat("playerZ", position.z);
    // ClearAllCheckpoints deletes this key along with the three coordinates; a key added here
    // needs deleting there as well.
    Prefs::setInt("alreadyPlayed", 1);
    Prefs::save();
    DebugManager::LogFormat("CheckpointManager: Set checkpoint to position {0}", position);
}

void CheckpointManager::SetCheckpointLoadingEnabled(bool enabled) {
    if (!saveLoadSystem) return;
    // The sense is inverted: enabled true writes isTesting false.
    saveLoadSystem->isTesting = !enabled;
    DebugManager::Log(std::string("CheckpointManager: Checkpoint loading ") +
                      (enabled ? "enabled" : "disabled"));
}

void CheckpointManager::SaveCurrentPosition() {
    if (!player) {
        // This one warning bypasses the gate.
        logWarning("CheckpointManager: Player not found!");
        return;
    }
    if (!saveLoadSystem) {
        DebugManager::LogWarning("CheckpointManager: Save/Load system not found!");
        return;
    }
    // No position is handed over: the player is required above for the log line below, and what
    // gets stored is up to saveGame.
    saveLoadSystem->saveGame(-1);
    DebugManager::LogFormat("CheckpointManager: Saved checkpoint at position {0}",
                            player->transform().position());
}

void CheckpointManager::LoadLastCheckpoint() {
    if (!saveLoadSystem) {
        DebugManager::LogWarning("CheckpointManager: Save/Load system not found!");
        return;
    }
    const Vec3 p = GetLastCheckpointPosition();
    // Tested ahead of both ways of loading, so an empty position neither moves the player nor
    // reaches loadGame.
    if (p.isEmpty()) {
        DebugManager::LogWarning("CheckpointManager: No checkpoint saved!");
        return;
    }
    // With no player object there is no transform to write, so the whole load is left to the save
    // system.
    if (!player) {
        saveLoadSystem->loadGame();
        DebugManager::Log("CheckpointManager: Loaded last checkpoint");
        return;
    }
    placePlayerWithMoverOff(*player, p);
    DebugManager::LogFormat("CheckpointManager: Loaded checkpoint at position {0}", p);
}

// Clears the saved preferences only. Positions in checkpointRegistry survive until ClearRegistry
// or the next scene load.
void CheckpointManager::ClearAllCheckpoints() {
    Prefs::deleteKey("playerX");
    Prefs::deleteKey("playerY");
    Prefs::deleteKey("playerZ");
    Prefs::deleteKey("alreadyPlayed");
    Prefs::save();
    DebugManager::Log("CheckpointManager: Cleared all checkpoint data");
}

void CheckpointManager::ResetToStartingPosition() {
    if (!player) {
        DebugManager::LogWarning("CheckpointManager: Player not found!");
        return;
    }
    if (!saveLoadSystem) {
        DebugManager::LogWarning("CheckpointManager: Save/Load system not found!");
        return;
    }
    // The start is read from the saveAndLoad object, not from the preferences, so it does not
    // depend on a saved checkpoint and leaves any saved one in place.
    const Vec3 start = saveLoadSystem->playerStartingPosition;
    player->transform().setPosition(start);
    DebugManager::LogFormat("CheckpointManager: Reset player to starting position {0}", start);
}

}  // namespace game
