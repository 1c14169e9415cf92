// The arena's entrance: once the player is in, the wide room camera is held every frame and
// the shake works on the arena's own camera.
#pragma once

#include "platform/CameraRig.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class BossFightTrigger : public platform::Behaviour {
    SL_TYPE(BossFightTrigger)
  public:
    bool playerIn = false;
    platform::Ref<platform::VirtualCamera> finalCam;

    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};

class BossFightManager : public platform::Behaviour {
    SL_TYPE(BossFightManager)
};

class FinalFight : public platform::Behaviour {
    SL_TYPE(FinalFight)
};

}  // namespace game
