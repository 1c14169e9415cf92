#include "game/weapons/bulletSc.h"

#include "game/enemies/RobotHitGlow.h"
#include "game/enemies/robotController.h"
#include "game/weapons/BulletPool.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(bulletSc, SL_FIELDS(sparkle, maxLifetime, cachedRobotController, cachedRobotGlow,
                                spawnTime, hitTarget) SL_OPS(ReturnToPool))

void bulletSc::onEnable() {
    spawnTime = Time::time();
    hitTarget = false;
    stopAllRoutines();
    cachedRobotController = nullptr;
    cachedRobotGlow = nullptr;
}

void bulletSc::onFrame() {
    if (Time::time() - spawnTime > maxLifetime) ReturnToPool();
}

void bulletSc::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    float delay;
    if (other->compareTag("Robot")) {
        // Every robot contact of a flight counts, on the robot this flight hit first.
        if (!cachedRobotController)
            cachedRobotController = other->getComponentInParent<robotController>();
        if (!cachedRobotGlow) cachedRobotGlow = other->getComponentInParent<RobotHitGlow>();
        if (cachedRobotController) cachedRobotController->blood -= 10;
        if (cachedRobotGlow) cachedRobotGlow->Glow();
        if (sparkle) sparkle->play();
        delay = 2.0f;
    } else {
        if (hitTarget) return;
        if (sparkle) sparkle->play();
        delay = 0.2f;
    }
    startRoutine(ReturnToPoolAfterDelay(delay));
    hitTarget = true;
}

Routine bulletSc::ReturnToPoolAfterDelay(float delay) {
    co_await seconds(0.3f);
    if (sparkle) sparkle->stop();
    // Below 0.3 s this resumes on the next frame.
    co_await seconds(delay - 0.3f);
    ReturnToPool();
}

void bulletSc::ReturnToPool() {
    BulletPool* pool = BulletPool::inst.get();
    // A bullet no pool owns (no pool left, or fired without one) would otherwise fly on
    // for ever: it goes.
    if (!pool || !pool->owns(&gameObject())) {
        destroy(&gameObject());
        return;
    }
    pool->ReturnBullet(&gameObject());
}

}  // namespace game
