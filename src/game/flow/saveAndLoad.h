// The save slot of the game scene: writes the player's position (and the checkpoint's
// index) when a checkpoint is reached, and puts the player back there when a saved game is
// continued, with the volumes.
#pragma once

#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class saveAndLoad : public platform::Behaviour {
    SL_TYPE(saveAndLoad)
  public:
    // The live instance (the last one created).
    static platform::Ref<saveAndLoad> inst;

    platform::Vec3 savedPosition{};  // kept for scene data; not read
    platform::Vec3 playerStartingPosition{};
    platform::Ref<platform::Animator> saveTextAnimator;
    bool isTesting = false;
    float playerX = 0;
    float playerY = 0;
    float playerZ = 0;
    bool alreadyPlayed = false;
    int textFadeInAnim = 0;
    int currentCheckpointIndex = 0;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    // -1 saves the position without a checkpoint index.
    void saveGame(int checkpointIndex);
    void loadGame();
    int GetCurrentCheckpointIndex() const { return currentCheckpointIndex; }
    void LoadCheckpointByIndex(int checkpointIndex);
};

}  // namespace game
