// Puts the fat man's level back after he has shot the player: him at his post, the fence
// door as it stood, and the player at the respawn point of the Respawn on this object.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class FatmanManager : public platform::Behaviour {
    SL_TYPE(FatmanManager)
  public:
    static platform::Ref<FatmanManager> inst;

    bool playerGotShot = false;
    platform::Ref<platform::GameObject> fenceDoor;
    platform::Vec3 originalDoorPos{};
    platform::Quat originalDoorRot{};

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    // Delayed calls.
    void respawn();
    void teleportFatman();
};

}  // namespace game
