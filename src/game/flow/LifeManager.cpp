/*
 * Counts lives down and up, mirrors the count in the icons and guards the game-over flow with one
 * flag. Respawn reaches it through deathLinks::lives: when LoseLife answers false, Respawn calls
 * OnGameOver, which sets the flag, goes through the ad if there is one, and ends in
 * RestartChapterAfterGameOver, which clears the flag.
 */
#include "game/flow/LifeManager.h"

#include "game/debug/DebugManager.h"
#include "game/flow/Respawn.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_INSTANCE(LifeManager, inst)

SL_DESCRIBE(LifeManager,
            SL_FIELDS(maxLives, currentLives, lifeIcons)
                .field("isGameOverInProgress", &Self::gameOverInProgress_)
                    SL_OPS(ResetLives, AddLife, OnGameOver, RestartChapterAfterGameOver))

void LifeManager::onCreate() {
    // A later instance leaves here, before it can take the link from the first.
    if (!claimInstance(inst, *this, InstancePolicy::FirstStays)) return;
    deathLinks::lives = this;
}

void LifeManager::onDestroy() {
    // The slot is cleared only by its owner: a rejected duplicate being destroyed must not
    // unregister the live manager.
    if (deathLinks::lives == this) deathLinks::lives = nullptr;
}

void LifeManager::onFirstFrame() {
    ResetLives();
}

void LifeManager::refreshIcons() {
    const int n = static_cast<int>(lifeIcons.size());
    for (int i = 0; i < n; ++i)
        if (GameObject* icon = lifeIcons[static_cast<std::size_t>(i)])
            icon->setActive(i < currentLives);
}

void LifeManager::ResetLives() {
    currentLives = maxLives;
    refreshIcons();
    DebugManager::LogFormat("LifeManager: Lives reset to {0}", maxLives);
}

bool LifeManager::LoseLife() {
    if (gameOverInProgress_) {
        logInfo("[LifeManager] LoseLife blocked — game-over flow in progress.");
        // No life is spent, and the answer is true so that a caller reading false as the end does
        // not start a second game over.
        return true;
    }
    if (currentLives <= 0) return false;
    --currentLives;
    refreshIcons();
    DebugManager::LogFormat("LifeManager: Lost a life. Lives remaining: {0}", currentLives);
    // With three lives, successive deaths answer true (2 left), true (1 left) and false (0 left),
    // so the third one leads to the game over.
    return currentLives > 0;
}

void LifeManager::AddLife() {
    if (currentLives >= maxLives) return;
    ++currentLives;
    refreshIcons();
    DebugManager::LogFormat("LifeManager: Gained a life. Lives: {0}", currentLives);
}

void LifeManager::OnGameOver() {
    if (gameOverInProgress_) {
        logInfo("[LifeManager] OnGameOver blocked — already in progress.");
        return;
    }
    // Set before the ad is asked for: the completion may run inside ShowGameOverAd, and its
    // restart clears the flag. Setting it afterwards would leave it on and block every later
    // death.
    gameOverInProgress_ = true;
    DebugManager::Log("LifeManager: All lives lost - Game Over");
    GameOverAdLink* ads = deathLinks::ads;
    logInfo(ads ? "[LifeManager] OnGameOver triggered. AdsManager.inst=exists"
                : "[LifeManager] OnGameOver triggered. AdsManager.inst=NULL");
    if (ads) {
        logInfo("[LifeManager] Calling ShowGameOverAd...");
        // The ad may close after this manager is gone (a scene load during the ad): the
        // restart then has nothing to restart.
        Ref<LifeManager> self(this);
        ads->ShowGameOverAd([self] {
            if (!self) return;
            logInfo("[LifeManager] Ad completed callback fired — restarting chapter.");
            self->RestartChapterAfterGameOver();
        });
        return;
    }
    logInfo("[LifeManager] AdsManager not found — skipping ad, restarting chapter.");
    RestartChapterAfterGameOver();
}

void LifeManager::RestartChapterAfterGameOver() {
    // The game's own line, kept whole so that it reads in the source as in the log.
    // clang-format off
    logInfo("[LifeManager] RestartChapterAfterGameOver — delegating to Respawn.RestartChapter (checkpoint-1).");
    // clang-format on
    if (Respawn* respawn = findFirst<Respawn>()) {
        respawn->RestartChapter();
    } else {
        logInfo("[LifeManager] No Respawn found — falling back to ChapterManager.RestartChapter.");
        // Lives are refilled here first, so they come back even with no chapter manager
        // registered.
        ResetLives();
        if (deathLinks::chapters) deathLinks::chapters->RestartChapter();
    }
    // Cleared after the restart call returns, so Respawn turns away a death reported while it
    // runs.
    gameOverInProgress_ = false;
    logInfo(format("[LifeManager] Game-over flow complete. Lives: {0}", currentLives));
}

}  // namespace game
