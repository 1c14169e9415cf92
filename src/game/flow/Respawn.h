// Brings the dead player back: spends a life, puts the player at the respawn point and
// revives it, with the overlay fade, the input delay and the guard that accepts one call
// per death; after the last life, the chapter restart one checkpoint back.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class Respawn : public platform::Behaviour {
    SL_TYPE(Respawn)
  public:
    platform::Ref<platform::Transform> respawnPoint;
    platform::Ref<platform::GameObject> player;
    bool isRespawning = false;

    void onFirstFrame() override;

    // The one entry point for a death; safe to call any number of times for one death.
    void respawn();
    void RespawnFromCheckpoint();
    void ResetRespawnFlag();
    // After the game-over flow: one checkpoint behind the last one reached.
    void RestartChapter();
    void RespawnAtCheckpoint(platform::Vec3 position);
    void RestartFromChapterStart();
    void delayFadeUi();
    void activateInput();

  private:
    // Set by a revival until its guard opens: a player found dead again in that window has
    // died anew.
    bool revived = false;
    // Revivals whose "ResetRespawnFlag" is still to come; the guard opens with the last.
    int pendingResets = 0;
};

}  // namespace game
