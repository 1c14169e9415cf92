// One bullet's flight: 10 off a robot it touches (and the robot glows), back to the pool
// 2 s after a robot hit, about 0.3 s after any other first hit, or after maxLifetime.
#pragma once

#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace game {

class robotController;
class RobotHitGlow;

class bulletSc : public platform::Behaviour {
    SL_TYPE(bulletSc)
  public:
    platform::Ref<platform::ParticleSystem> sparkle;
    float maxLifetime = 5;
    platform::Ref<robotController> cachedRobotController;
    platform::Ref<RobotHitGlow> cachedRobotGlow;
    float spawnTime = 0;
    bool hitTarget = false;

    void onEnable() override;
    void onFrame() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    void ReturnToPool();
    platform::Routine ReturnToPoolAfterDelay(float delay);
};

}  // namespace game
