/*
 * Casts two rays each physics step and reduces them to ledgeDetected and climable, which climb
 * reads when the action is called. The rays come from ray1 and ray2, and without either of them
 * both flags stay false. A climb that is allowed is handed to Life's objClimb, which turns the
 * mover off and sets the animator.
 */
#include "game/player/climbsys.h"

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_INSTANCE(climbsys, inst)

SL_DESCRIBE(climbsys, SL_FIELDS(ray1, ray2, posRay, groundLayer, ledgeDetected, climable, posHit)
                          SL_OPS(climb))

void climbsys::onCreate() {
    claimInstance(inst, *this);
}

void climbsys::onPhysicsStep() {
    if (!ray1 || !ray2) {
        // A player set-up without its ray markers cannot see ledges; say so once.
        if (!warnedNoRays_) {
            DebugManager::LogError("climbsys: ray1 and ray2 must be set; no ledge is detected");
            warnedNoRays_ = true;
        }
        ledgeDetected = false;
        climable = false;
        return;
    }
    const Transform& upper = ray1->transform();
    const Transform& lower = ray2->transform();
    RaycastHit a;
    RaycastHit b;
    Physics::raycast(upper.position(), upper.forward(), a, kRayLength, groundLayer);
    Physics::raycast(lower.position(), lower.forward(), b, kRayLength, groundLayer);

    // With the upper ray clear, a lower hit at 0.25 gives a climbable ledge, while one at 0.5 is
    // detected but beyond kClimbReach. The final line tests b again because a kept ledgeDetected
    // can be true with no lower hit to measure.
    if (!a && !b)
        ledgeDetected = false;
    else if (!a && b)
        ledgeDetected = true;
    else if (a && b)
        ledgeDetected = false;
    // Only the upper ray hitting: the previous answer stands.

    climable = ledgeDetected && b && Vec3::distance(lower.position(), b.point) < kClimbReach;
}

void climbsys::climb() {
    Life* life = Life::inst.get();
    if (!life) return;
    if (climable && !life->isPushing && !life->isPulling) life->objClimb();
}

}  // namespace game
