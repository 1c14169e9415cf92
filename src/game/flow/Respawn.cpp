#include "game/flow/Respawn.h"

#include <algorithm>
#include <vector>

#include "game/debug/DebugManager.h"
#include "game/flow/CheckpointManager.h"
#include "game/flow/deathLinks.h"
#include "game/flow/saveAndLoad.h"
#include "game/player/Life.h"
#include "game/player/ragdollController.h"
#include "game/weapons/wrenchSwitch.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(Respawn, SL_FIELDS(respawnPoint, player, isRespawning)
                         SL_OPS(respawn, RespawnFromCheckpoint, ResetRespawnFlag, RestartChapter,
                                RestartFromChapterStart, delayFadeUi, activateInput))

namespace {

void offDeathUi() {
    if (deathLinks::deathScreen) deathLinks::deathScreen->offDeathUi();
}

void restoreWrench() {
    if (WrenchRestorPos::inst) WrenchRestorPos::inst->resotrePosition();
}

void deactivateRagdoll() {
    if (ragdollController::inst) ragdollController::inst->DeactivateRagdoll();
}

}  // namespace

void Respawn::onFirstFrame() {
    player = findByName("Player");
}

void Respawn::respawn() {
    if (isRespawning) {
        // Reports of the death just undone arrive while the player is alive again. A player
        // who is dead once more after the revival (input comes back at once, so a held key
        // can walk straight back into the hazard) has died anew: dropping that call would
        // leave the player dead for good.
        const bool diedAgain = revived && Life::inst && Life::inst->dead;
        if (!diedAgain) {
            DebugManager::Log("Respawn already in progress, ignoring duplicate call");
            return;
        }
    }
    LivesLink* lives = deathLinks::lives;
    if (lives && lives->isGameOverInProgress()) {
        DebugManager::Log("Game-over in progress — respawn blocked");
        return;
    }
    isRespawning = true;
    revived = false;
    DebugManager::Log("respawn called");
    if (!lives || lives->LoseLife())
        RespawnFromCheckpoint();
    else
        lives->OnGameOver();  // ends in RestartChapter, which opens the guard again
}

void Respawn::RespawnFromCheckpoint() {
    DebugManager::Log("Respawning from checkpoint");
    Life* life = Life::inst;
    if (life) life->playDeadSound = true;
    if (player && respawnPoint) {
        Transform& t = player->transform();
        t.setRotation(Quat::lookRotation(respawnPoint->forward(), Vec3::up()));
        t.setPosition(respawnPoint->position());
    } else {
        // The revival still happens; only the move is missing from the level's data.
        DebugManager::LogWarning("Respawn: no player or no respawn point to place it at");
    }
    deactivateRagdoll();
    if (life) {
        life->isCrounching = false;
        life->softFall = false;
        if (life->controller) life->controller->setEnabled(true);
        if (life->playerInput) life->playerInput->setEnabled(true);
    }
    if (GameObject* cam = findWithTag("MainCamera"))
        if (Camera* c = cam->getComponent<Camera>()) c->cullingMask = LayerMask::all();
    callLater("delayFadeUi", 0.8f);
    if (life) {
        life->dead = false;
        life->playerSpeed = 2.4f;
    }
    restoreWrench();
    callLater("activateInput", 3.0f);
    callLater("ResetRespawnFlag", 3.5f);
    ++pendingResets;
    revived = true;
}

void Respawn::ResetRespawnFlag() {
    // An earlier revival's reset must not open the window of a later one.
    if (pendingResets > 0 && --pendingResets > 0) return;
    isRespawning = false;
    revived = false;
    DebugManager::Log("Respawn flag reset - ready for next respawn");
}

void Respawn::delayFadeUi() {
    offDeathUi();
}

void Respawn::activateInput() {
    if (Life::inst && Life::inst->playerInput) Life::inst->playerInput->setEnabled(true);
}

void Respawn::RestartChapter() {
    DebugManager::Log("All lives lost - respawning at checkpoint-1");
    int target = 0;
    if (saveAndLoad::inst) {
        const int c = saveAndLoad::inst->currentCheckpointIndex;
        DebugManager::LogFormat("Current checkpoint: {0}", c);
        target = std::max(c - 1, 0);
    }
    DebugManager::LogFormat("Respawning at checkpoint: {0}", target);
    if (CheckpointManager* registry = CheckpointManager::inst) {
        const Vec3 p = registry->GetCheckpointPosition(target);
        if (p.isEmpty() && !registry->HasCheckpoint(target)) {
            DebugManager::LogWarning(platform::format(
                "Checkpoint {0} not found, restarting from chapter start", target));
            RestartFromChapterStart();
        } else {
            RespawnAtCheckpoint(p);
        }
    } else {
        DebugManager::Log("Already at checkpoint 0 or earlier, restarting from chapter start");
        RestartFromChapterStart();
    }
    // The flow may have started on another Respawn than the one it restarts on: every
    // guard opens, or that one would ignore every later death.
    for (Respawn* r : findAll<Respawn>(true)) r->isRespawning = false, r->revived = false;
    isRespawning = false;
    revived = false;
}

void Respawn::RespawnAtCheckpoint(Vec3 position) {
    DebugManager::LogFormat("Respawning at checkpoint position: {0}", position);
    offDeathUi();
    if (deathLinks::lives) deathLinks::lives->ResetLives();
    if (!player) return;
    Life* life = Life::inst;
    CharacterMover* mover = life ? life->controller.get() : nullptr;
    if (mover) mover->setEnabled(false);
    player->transform().setPosition(position);
    if (life) {
        life->isCrounching = false;
        life->playerSpeed = 2.4f;
        life->softFall = false;
        life->dead = false;
    }
    if (mover) mover->setEnabled(true);
    if (life && life->playerInput) life->playerInput->setEnabled(true);
    deactivateRagdoll();
    restoreWrench();
}

void Respawn::RestartFromChapterStart() {
    DebugManager::Log("Restarting from chapter start");
    offDeathUi();
    if (deathLinks::chapters) deathLinks::chapters->RestartChapter();
}

}  // namespace game
