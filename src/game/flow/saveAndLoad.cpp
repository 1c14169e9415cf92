/*
 * Keeps the player's position and checkpoint index in Prefs and puts them back. The first frame
 * either loads the stored position or, on a first run, uses the scene's starting one. Each indexed
 * save also registers its position with CheckpointManager, which is where LoadCheckpointByIndex
 * and Respawn::RestartChapter look positions up.
 */
#include "game/flow/saveAndLoad.h"

#include "game/debug/DebugManager.h"
#include "game/flow/CheckpointManager.h"
#include "game/player/Life.h"
#include "game/settings/mainVolumeControl.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_INSTANCE(saveAndLoad, inst)

SL_DESCRIBE(saveAndLoad,
            SL_FIELDS(savedPosition, playerStartingPosition, saveTextAnimator, isTesting, playerX,
                      playerY, playerZ, alreadyPlayed, textFadeInAnim, currentCheckpointIndex)
                SL_OPS(saveGame, loadGame, LoadCheckpointByIndex))

namespace {
constexpr int kFadeIn = Animator::hash("fadeIn");
}

void saveAndLoad::onCreate() {
    platform::claimInstance(inst, *this);
}

void saveAndLoad::onFirstFrame() {
    // The mark is missing on a first run or after a new game from the menu, and the branch below
    // writes it, so later starts load instead.
    if (Prefs::getInt("alreadyPlayed", 0) == 1) {
        alreadyPlayed = true;
        loadGame();
    } else {
        Prefs::setInt("alreadyPlayed", 1);
        alreadyPlayed = true;
        if (GameObject* player = findWithTag("Player"))
            player->transform().setPosition(playerStartingPosition);
    }
    textFadeInAnim = kFadeIn;
}

void saveAndLoad::onFrame() {
    // The slider values go to the store every frame (memory only; the next flush takes them).
    if (mainVolumeControl::inst) mainVolumeControl::inst->DebugVolume();
}

void saveAndLoad::saveGame(int checkpointIndex) {
    // The notice fades in even before the first frame has set the state's id.
    if (saveTextAnimator) saveTextAnimator->crossFade(kFadeIn, 0.5f);
    DebugManager::LogFormat("Saved Game at checkpoint {0}", checkpointIndex);
    GameObject* player = findWithTag("Player");
    if (!player) {
        // Nothing to save; writing zeros would read back as "no save".
        DebugManager::LogWarning("saveAndLoad: no object tagged Player to save");
        return;
    }
    const Vec3 p = player->transform().position();
    playerX = p.x, playerY = p.y, playerZ = p.z;
    Prefs::setFloat("playerX", playerX);
    Prefs::setFloat("playerY", playerY);
    Prefs::setFloat("playerZ", playerZ);
    // A negative index saves the position alone and leaves the current checkpoint as it was.
    if (checkpointIndex >= 0) {
        // Respawn::RestartChapter goes one back from this index: after a save at checkpoint 2 it
        // targets 1.
        currentCheckpointIndex = checkpointIndex;
        Prefs::setInt("checkpointIndex", checkpointIndex);
        if (CheckpointManager::inst)
            CheckpointManager::inst->RegisterCheckpoint(checkpointIndex, p);
    }
    // One flush at the end takes the position, the index and the latest slider values together.
    Prefs::save();
}

void saveAndLoad::loadGame() {
    // Testing keeps the player where the scene has it, and skips the stored sound states too.
    if (isTesting) return;
    DebugManager::Log("Loaded Game");
    // Missing keys read as zero, so without a stored position the player goes to the origin.
    playerX = Prefs::getFloat("playerX", 0);
    playerY = Prefs::getFloat("playerY", 0);
    playerZ = Prefs::getFloat("playerZ", 0);
    currentCheckpointIndex = Prefs::getInt("checkpointIndex", 0);
    if (GameObject* player = findWithTag("Player"))
        player->transform().setPosition({playerX, playerY, playerZ});
    if (mainVolumeControl::inst) mainVolumeControl::inst->loadSoundStates();
}

void saveAndLoad::LoadCheckpointByIndex(int checkpointIndex) {
    if (!CheckpointManager::inst) return;
    const Vec3 p = CheckpointManager::inst->GetCheckpointPosition(checkpointIndex);
    if (p.isEmpty()) {
        DebugManager::LogWarning(platform::format("Checkpoint {0} not found!", checkpointIndex));
        return;
    }
    GameObject* player = findWithTag("Player");
    if (!player) return;
    CharacterMover* mover = Life::inst ? Life::inst->controller.get() : nullptr;
    // The mover is off while the position is written, as in Respawn::RespawnAtCheckpoint. The
    // early returns all come before this, so none of them leaves it off.
    if (mover) mover->setEnabled(false);
    player->transform().setPosition(p);
    currentCheckpointIndex = checkpointIndex;
    if (mover) mover->setEnabled(true);
    DebugManager::LogFormat("Loaded checkpoint {0} at position {1}", checkpointIndex, p);
}

}  // namespace game
