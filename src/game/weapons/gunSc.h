// The gun: one shot per press of the left mouse button or a control key (or a touch fire
// tap) while it is out, with its sound, muzzle flash and camera shake.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace game {

class attachSound;
class BulletPool;

class gunSc : public platform::Behaviour {
    SL_TYPE(gunSc)
  public:
    platform::Ref<platform::GameObject> bulletPrefab;
    // The muzzle: bullets start at its pose and fly along its forward axis.
    platform::Ref<platform::Transform> gunTransform;
    platform::Ref<attachSound> sound;
    platform::Ref<platform::ParticleSystem> flash;
    float force = 10;
    platform::Ref<BulletPool> bulletPool;

    void onFirstFrame() override;
    void onFrame() override;

    void Shoot();
    platform::Routine StopFlashAfterDelay(float delay);
};

// The gun model's walk: its animator's "move" while the gun is out and the player moves.
class GunRotateSc : public platform::Behaviour {
    SL_TYPE(GunRotateSc)
  public:
    platform::Ref<platform::Animator> gunAnim;

    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace game
