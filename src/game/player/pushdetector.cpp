/*
 * Casts a ray from rayOrigin every frame and sets Life's isPushing flag from what it hits. The
 * object hit and its body are cached between frames, so the tag and component lookups run only
 * when the ray meets a different object. A push then needs a near crate, an interaction in
 * progress, no jump, and movement that matches the facing reported by PushPullDetector.
 */
#include "game/player/pushdetector.h"

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "game/player/PushPullDetector.h"
#include "platform/Math.h"

using namespace platform;

namespace game {

SL_INSTANCE(pushdetector, inst)

SL_DESCRIBE(pushdetector, SL_FIELDS(rayOrigin, boxhit, distThreshole, cachedRb, lastHitObject))

void pushdetector::onCreate() {
    claimInstance(inst, *this);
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
        // Emptying the cache along with the flag means the next hit is looked up afresh, even when
        // it is the same crate.
        lastHitObject.reset();
        cachedRb.reset();
        life->isPushing = false;
        return;
    }

    GameObject* seen = boxhit.gameObject();
    if (lastHitObject.get() != seen) {
        lastHitObject = seen;
        // For an object without the box tag cachedRb stays empty, but lastHitObject still
        // remembers it, so a wall in front of the player is not looked up again every frame.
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
    // Assigned rather than only raised, so the flag drops on the first frame that one of the
    // conditions fails.
    life->isPushing = close && life->interactingWithObj && !life->isJumping && walkingIntoIt;
}

}  // namespace game
