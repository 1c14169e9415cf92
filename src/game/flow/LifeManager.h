// Counts the player's lives (three by default), shows one icon per life left, and runs the
// game-over flow when a death finds no life left: the advertisement step, then the chapter
// restart one checkpoint back with full lives.
#pragma once

#include <vector>

#include "game/flow/deathLinks.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class LifeManager : public platform::Behaviour, public LivesLink {
    SL_TYPE(LifeManager)
  public:
    // The live instance; a later one destroys its own object.
    static platform::Ref<LifeManager> inst;

    int maxLives = 3;
    int currentLives = 3;
    // Icon i is shown while i < currentLives.
    std::vector<platform::Ref<platform::GameObject>> lifeIcons;

    // From the start of the game-over flow until the chapter restart has been done.
    bool isGameOverInProgress() const override { return gameOverInProgress_; }
    bool hasLivesRemaining() const { return currentLives > 0; }

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

    void ResetLives() override;
    // True while at least one life remains after losing one.
    bool LoseLife() override;
    void AddLife();
    int GetCurrentLives() const { return currentLives; }
    void OnGameOver() override;
    void RestartChapterAfterGameOver();

  private:
    void refreshIcons();
    bool gameOverInProgress_ = false;
};

}  // namespace game
