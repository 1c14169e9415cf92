// The single pool of bullets: copies of one bullet template made up front, handed out at
// the muzzle and taken back after a hit or a flight's end. It grows one bullet at a time
// when every bullet is out, up to maxPoolSize; beyond that the oldest is restarted.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {
class Collider;
}

namespace game {

class BulletPool : public platform::Behaviour {
    SL_TYPE(BulletPool)
  public:
    static platform::Ref<BulletPool> inst;

    platform::Ref<platform::GameObject> bulletPrefab;
    int initialPoolSize = 20;
    int maxPoolSize = 50;
    bool expandPool = true;
    // Bullets not in flight, first in first out.
    std::vector<platform::Ref<platform::GameObject>> availableBullets;
    // Every bullet made, oldest first (a restarted bullet moves to the end).
    std::vector<platform::Ref<platform::GameObject>> allBullets;

    void onCreate() override;
    void onFirstFrame() override;

    platform::GameObject* CreateBullet();
    platform::GameObject* GetBullet(platform::Vec3 position, platform::Quat rotation);
    void ReturnBullet(platform::GameObject* bullet);
    void ReturnAllBullets();
    bool owns(const platform::GameObject* bullet) const;

  private:
    platform::GameObject* makeBullet();
    platform::GameObject* chooseBullet();
    void reserveStorage();
    std::vector<platform::Collider*> ownColliders_, otherColliders_;
};

}  // namespace game
