#include "game/player/pushdetector.h"

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "game/player/PushPullDetector.h"
#include "platform/Math.h"

using namespace platform;

namespace game {

Ref<pushdetector> pushdetector::inst;

void pushdetector::describe(TypeBuilder& t) {
    t.field("rayOrigin", &pushdetector::rayOrigin)
        .field("boxhit", &pushdetector::boxhit)
        .field("distThreshole", &pushdetector::distThreshole)
        .field("cachedRb", &pushdetector::cachedRb)
        .field("lastHitObject", &pushdetector::lastHitObject);
}
SL_REGISTER(pushdetector)
static const bool g_pushdetectorInst = registerStatic("pushdetector.inst", &pushdetector::inst);

void pushdetector::onCreate() {
    inst = this;
}

void pushdetector::onFrame() {
    Life* life = Life::inst.get();
    if (!rayOrigin || !life) {
        // A player set up without these cannot push; say so once rather than every frame.
        if (!reportedMissing_) {
            DebugManager::LogError(!rayOrigin
                                       ? "pushdetector: no rayOrigin set, crates are not seen"
                                       : "pushdetector: no player controller in the scene");
            reportedMissing_ = true;
        }
        return;
    }

    const Vec3 origin = rayOrigin->position();
    if (!Physics::raycast(origin, rayOrigin->forward(), boxhit, kRayLength)) {
        lastHitObject.reset();
        cachedRb.reset();
        life->isPushing = false;
        return;
    }

    GameObject* seen = boxhit.gameObject();
    if (lastHitObject.get() != seen) {
        lastHitObject = seen;
        cachedRb = seen->compareTag("box") ? seen->getComponent<RigidBody>() : nullptr;
    }

    if (!cachedRb) {
        life->isPushing = false;
        return;
    }
    const PushPullDetector* dir = PushPullDetector::inst.get();
    // Without the direction detector the walking direction is unknown: no push.
    const bool walkingIntoIt = dir && ((dir->movingForward && dir->facingForward) ||
                                       (dir->movingBackward && dir->facingBackward));
    const bool close = Vec3::distance(origin, seen->transform().position()) < distThreshole;
    life->isPushing = close && life->interactingWithObj && !life->isJumping && walkingIntoIt;
}

}  // namespace game
