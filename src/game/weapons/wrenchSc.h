// The wrench's blow: a robot it touches while the player lives loses 10 and sparks fly.
#pragma once

#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"

namespace game {

class wrenchSc : public platform::Behaviour {
    SL_TYPE(wrenchSc)
  public:
    platform::Ref<platform::ParticleSystem> sparkle;

    void onCollisionEnter(const platform::Collision& collision) override;
    void stopSpark();
};

}  // namespace game
