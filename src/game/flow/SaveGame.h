// The rain switch: the rain plays unless the scene says it has stopped for good.
#pragma once

#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"

namespace game {

class SaveGame : public platform::Behaviour {
    SL_TYPE(SaveGame)
  public:
    static platform::Ref<SaveGame> inst;

    platform::Ref<platform::ParticleSystem> rain;
    int rainInt = 0;

    void onCreate() override;
    void onFrame() override;
};

}  // namespace game
