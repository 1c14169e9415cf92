#include "game/weapons/BulletPool.h"

#include <algorithm>

#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(BulletPool, SL_FIELDS(bulletPrefab, initialPoolSize, maxPoolSize, expandPool,
                                  availableBullets, allBullets) SL_OPS(ReturnAllBullets))
SL_INSTANCE(BulletPool, inst)

void BulletPool::onCreate() {
    // A second pool in the scene removes its own object.
    if (!claimInstance(inst, *this, InstancePolicy::FirstStays)) return;
    reserveStorage();
}

void BulletPool::reserveStorage() {
    // Room for every bullet the pool may make: handing bullets out and taking them back
    // never grows these lists.
    const auto n = static_cast<std::size_t>(std::max({maxPoolSize, initialPoolSize, 1}));
    availableBullets.reserve(n);
    allBullets.reserve(n);
}

void BulletPool::onFirstFrame() {
    reserveStorage();  // the sizes may have been set after creation
    for (int i = 0; i < initialPoolSize; ++i) CreateBullet();
}

GameObject* BulletPool::makeBullet() {
    if (!bulletPrefab) return nullptr;
    GameObject* b = instantiate(*bulletPrefab, &transform());
    b->setActive(false);
    // Bullets of the pool never hit one another: two shots fired between physics steps
    // start at the same muzzle.
    ownColliders_.clear();
    b->getComponentsInChildren<Collider>(ownColliders_, true);
    for (const Ref<GameObject>& other : allBullets) {
        if (!other) continue;
        otherColliders_.clear();
        other->getComponentsInChildren<Collider>(otherColliders_, true);
        for (Collider* mine : ownColliders_)
            for (Collider* theirs : otherColliders_) Physics::ignoreCollision(*mine, *theirs);
    }
    allBullets.push_back(b);
    return b;
}

GameObject* BulletPool::CreateBullet() {
    GameObject* b = makeBullet();
    if (b) availableBullets.push_back(b);
    return b;
}

GameObject* BulletPool::chooseBullet() {
    // A queued bullet destroyed by someone else is dropped on the way.
    while (!availableBullets.empty()) {
        GameObject* b = availableBullets.front().get();
        availableBullets.erase(availableBullets.begin());
        if (b) return b;
    }
    std::erase_if(allBullets, [](const Ref<GameObject>& r) { return !r; });
    if (expandPool && static_cast<int>(allBullets.size()) < maxPoolSize) return makeBullet();
    if (allBullets.empty()) return nullptr;
    // Every bullet is out: the oldest one is restarted from the muzzle.
    GameObject* oldest = allBullets.front().get();
    std::rotate(allBullets.begin(), allBullets.begin() + 1, allBullets.end());
    // Off and on again, so it starts a new flight: its clock, hit flag and pending return
    // from the old flight are reset.
    oldest->setActive(false);
    return oldest;
}

GameObject* BulletPool::GetBullet(Vec3 position, Quat rotation) {
    GameObject* b = chooseBullet();
    if (!b) return nullptr;
    b->transform().setPositionAndRotation(position, rotation);
    b->setActive(true);
    if (auto* body = b->getComponent<RigidBody>()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
    return b;
}

bool BulletPool::owns(const GameObject* bullet) const {
    return bullet && std::any_of(allBullets.begin(), allBullets.end(),
                                 [&](const Ref<GameObject>& r) { return r.get() == bullet; });
}

void BulletPool::ReturnBullet(GameObject* bullet) {
    if (!owns(bullet)) return;
    bullet->setActive(false);
    if (bullet->transform().parent() != &transform()) bullet->transform().setParent(&transform());
    const bool queued = std::any_of(availableBullets.begin(), availableBullets.end(),
                                    [&](const Ref<GameObject>& r) { return r.get() == bullet; });
    if (!queued) availableBullets.push_back(bullet);
}

void BulletPool::ReturnAllBullets() {
    // Index loop: returning does not reorder allBullets.
    for (std::size_t i = 0; i < allBullets.size(); ++i) {
        GameObject* b = allBullets[i].get();
        if (b && b->activeSelf()) ReturnBullet(b);
    }
}

}  // namespace game
