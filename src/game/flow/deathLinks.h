// What the death road asks of the game's lives, screens, chapters and the
// game-over advertisement. Each piece that exists registers itself here (and clears its slot
// when it goes), and the road skips the step of any that is absent: with no lives manager
// every death respawns at once, with no advertisement the game-over flow restarts at once.
#pragma once

#include <functional>

#include "platform/Object.h"

namespace game {

// The lives manager.
class LivesLink {
  public:
    virtual ~LivesLink() = default;
    virtual bool isGameOverInProgress() const = 0;
    // True while at least one life remains after losing one.
    virtual bool LoseLife() = 0;
    virtual void OnGameOver() = 0;
    virtual void ResetLives() = 0;
};

// The game manager's death overlay.
class DeathScreenLink {
  public:
    virtual ~DeathScreenLink() = default;
    virtual void offDeathUi() = 0;
};

// The chapter manager: the player back at the chapter's start with full lives.
class ChapterLink {
  public:
    virtual ~ChapterLink() = default;
    virtual void RestartChapter() = 0;
};

// The advertisement shown at a game over. It calls `onComplete` exactly once, on the main
// thread: at once when it shows nothing, or when the shown ad closes or fails to open.
class GameOverAdLink {
  public:
    virtual ~GameOverAdLink() = default;
    virtual void ShowGameOverAd(std::function<void()> onComplete) = 0;
};

struct deathLinks {
    static LivesLink* lives;
    static DeathScreenLink* deathScreen;
    static ChapterLink* chapters;
    static GameOverAdLink* ads;
};

}  // namespace game
