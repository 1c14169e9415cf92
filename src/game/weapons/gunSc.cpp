/*
 * Fires the gun and drives its model's walk animation. Each frame gunSc turns a press into a call
 * to Shoot, provided weaponSwap has the gun out; Shoot launches a bullet from the BulletPool and
 * starts a routine that later ends the flash and the camera shake. GunRotateSc works apart from
 * this, reading weaponSwap and Life to set one animator flag.
 */
#include "game/weapons/gunSc.h"

#include "game/audio/attachSound.h"
#include "game/input/MobileInputAdapter.h"
#include "game/level/camShaker.h"
#include "game/links/gameLinks.h"
#include "game/player/Life.h"
#include "game/weapons/BulletPool.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(gunSc,
            SL_FIELDS(bulletPrefab, gunTransform, sound, flash, force, bulletPool) SL_OPS(Shoot))
SL_DESCRIBE(GunRotateSc, SL_FIELDS(gunAnim))

void gunSc::onFirstFrame() {
    if (!BulletPool::inst) {
        GameObject* go = createObject("BulletPool");
        auto* pool = go->addComponent<BulletPool>();
        pool->bulletPrefab = bulletPrefab;
        pool->initialPoolSize = 20;
        bulletPool = pool;
    } else {
        // An existing pool is taken as it stands: this gun's bulletPrefab is not handed to it and
        // then serves only as the fallback in Shoot.
        bulletPool = BulletPool::inst;
    }
}

void gunSc::onFrame() {
    bool requested = Input::getMouseButtonDown(kMouseLeft) || Input::getKeyDown(Key::RightCtrl) ||
                     Input::getKeyDown(Key::LeftCtrl) ||
                     Input::getPadTriggerDown(PadTrigger::Right);
    // The touch flag is taken only when no key or button asked for a shot.
    if (!requested) requested = MobileInputAdapter::GetFireInput();
    if (requested && weaponSwap::inst && weaponSwap::inst->isGunActive) Shoot();
}

void gunSc::Shoot() {
    // Without a manager nothing fires, and a press made during a pause is dropped, not kept for
    // later.
    if (!gameLinks::manager || gameLinks::manager->isPaused()) return;
    if (sound) sound->playSound();
    if (camShaker::inst) camShaker::inst->VoltShake();
    if (flash) flash->play();
    if (gunTransform) {
        const Vec3 at = gunTransform->position();
        const Quat rot = gunTransform->rotation();
        GameObject* bullet = nullptr;
        if (bulletPool)
            bullet = bulletPool->GetBullet(at, rot);
        else if (bulletPrefab)
            bullet = instantiate(*bulletPrefab, at, rot);
        // The impulse acts once, changing speed by force over mass: the default 10 on a body of
        // mass 2 adds 5.
        if (bullet)
            if (auto* body = bullet->getComponent<RigidBody>())
                body->addForce(gunTransform->forward() * force, ForceMode::Impulse);
    }
    startRoutine(StopFlashAfterDelay(0.3f));
}

Routine gunSc::StopFlashAfterDelay(float delay) {
    co_await seconds(delay);
    // Either may have gone during the wait, so both are tested again.
    if (flash) flash->stop();
    if (camShaker::inst) camShaker::inst->cam_normal();
}

namespace {
constexpr int kMove = Animator::hash("move");
}

void GunRotateSc::onFirstFrame() {
    gunAnim = getComponent<Animator>();
}

void GunRotateSc::onFrame() {
    if (!gunAnim) return;
    const bool out = weaponSwap::inst && weaponSwap::inst->isGunActive;
    gunAnim->setBool(kMove, out && Life::inst && Life::inst->isMoving);
}

}  // namespace game
