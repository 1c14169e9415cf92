// The capsule mover: sweeps against the world, slides along walls, steps up and probes for
// ground.
#include <algorithm>
#include <cmath>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

PxSweepHit PhysicsScene::sweep(PxCollider* mover, const btVector3& from, const btVector3& motion) {
    PxSweepHit out;
    float len = motion.length();
    if (len < 1e-7f) return out;
    SweepClosest cb;
    cb.scene = this;
    cb.self = mover;
    cb.dir = motion / len;
    btTransform a(btQuaternion::getIdentity(), from);
    btTransform b(btQuaternion::getIdentity(), from + motion);
    world_->convexSweepTest(static_cast<const btConvexShape*>(mover->shape.get()), a, b, cb, 0);
    if (!cb.hasHit() || !cb.collider) return out;
    out.hit = true;
    out.distance = cb.m_closestHitFraction * len;
    out.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : -cb.dir;
    out.point = cb.point;
    out.collider = cb.collider;
    return out;
}

PxMoveResult PhysicsScene::move(PxCollider* mover, const btVector3& delta, const PxMoveParams& p) {
    PxMoveResult res;
    if (!mover || !mover->alive || !mover->standalone || !finite(delta)) return res;
    const btVector3 start = mover->world.getOrigin();
    bool steppedOnSteep = false;
    btVector3 end =
        moveFrom(mover, start, delta, p, p.wasGrounded ? p.stepOffset : 0.0f, res, steppedOnSteep);
    if (steppedOnSteep) {
        // Stepping up only to land on something too steep to stand on would ratchet the
        // mover up steep slopes: take the move again without the step.
        res = PxMoveResult();
        end = moveFrom(mover, start, delta, p, 0.0f, res, steppedOnSteep);
    }
    res.grounded = (res.flags & kMoveBelow) != 0;
    res.moved = end - start;
    mover->world.setOrigin(end);
    mover->standalone->setWorldTransform(mover->world);
    world_->updateSingleAabb(mover->standalone.get());
    return res;
}

btVector3 PhysicsScene::moveFrom(PxCollider* mover, const btVector3& start, const btVector3& delta,
                                 const PxMoveParams& p, float stepOffset, PxMoveResult& res,
                                 bool& steppedOnSteep) {
    const btVector3 up(0, 1, 0);
    const float skin = std::max(p.skinWidth, 1e-4f);
    const float cosLimit = std::cos(std::clamp(p.slopeLimit, 0.0f, 90.0f) * 0.017453292f);
    // Contacts higher than this above the feet are walls, however round the edge.
    const float feet = start.y() - 0.5f * std::max(mover->desc.height, 2 * mover->desc.radius);
    const float stepTop = feet + std::max(stepOffset, 0.0f) + skin;
    btVector3 pos = start;
    float v = delta.y();
    btVector3 h(delta.x(), 0, delta.z());
    steppedOnSteep = false;

    // Rising part first, so a jump clears what it can before moving sideways.
    if (v > 0) {
        PxSweepHit hit = sweep(mover, pos, up * v);
        if (hit.hit) {
            pos += up * std::max(hit.distance - skin, 0.0f);
            res.flags |= kMoveAbove;
        } else {
            pos += up * v;
        }
    }
    // Step up before a sideways move on the ground, and come back down after it.
    float stepUp = 0;
    if (h.length2() > 1e-12f && v <= 0 && stepOffset > 0) {
        PxSweepHit hit = sweep(mover, pos, up * stepOffset);
        stepUp = hit.hit ? std::max(hit.distance - skin, 0.0f) : stepOffset;
        pos += up * stepUp;
    }
    btVector3 rem = h;
    for (int it = 0; it < 4 && rem.length2() > 1e-12f; ++it) {
        PxSweepHit hit = sweep(mover, pos, rem);
        if (!hit.hit) {
            pos += rem;
            break;
        }
        float len = rem.length();
        btVector3 dir = rem / len;
        float travel = std::clamp(hit.distance - skin, 0.0f, len);
        pos += dir * travel;
        btVector3 n = hit.normal;
        bool wall = n.y() < cosLimit || (n.y() < 0.999f && hit.point.y() > stepTop);
        if (wall) {
            // Too steep (or too high) to walk up: slide along it as along a wall.
            res.flags |= n.y() < -0.5f ? kMoveAbove : kMoveSides;
            n.setY(0);
            if (n.length2() < 1e-8f) break;
            n.normalize();
        }
        btVector3 left = dir * (len - travel);
        rem = left - n * left.dot(n);
        if (rem.dot(h) <= 0) break;
    }
    // Down: the step taken up, the falling part, and a short probe for ground contact.
    float down = stepUp + std::max(-v, 0.0f);
    PxSweepHit hit = sweep(mover, pos, -up * (down + 2 * skin));
    if (hit.hit) {
        float travel = std::max(hit.distance - skin, 0.0f);
        float drop = std::min(travel, down);
        pos -= up * drop;
        res.flags |= kMoveBelow;
        bool steep = hit.normal.y() < cosLimit;
        if (steep && stepUp > 0 && h.length2() > 1e-12f && hit.point.y() <= stepTop) {
            // The rounded foot meets the top edge of a step low enough to take with a slanted
            // contact; what counts is the surface just beyond that edge.
            const btVector3 ahead = h.normalized();
            const btVector3 from = hit.point + ahead * 0.01f + up * (skin + 0.01f);
            PxRayHit under;
            if (raycast(from, -up, 2 * skin + 0.03f, 0xffffffffu, under) &&
                under.collider == hit.collider && under.normal.y() >= cosLimit &&
                under.point.y() <= stepTop)
                steep = false;
        }
        if (steep && stepUp > 0 && pos.y() > start.y() + 1e-4f) steppedOnSteep = true;
        if (steep && down - drop > 1e-5f) {
            // Falling onto something too steep to stand on: slide down along it.
            btVector3 d = -up * (down - drop);
            d -= hit.normal * d.dot(hit.normal);
            float dl = d.length();
            if (dl > 1e-6f) {
                PxSweepHit slide = sweep(mover, pos, d);
                pos += slide.hit ? d / dl * std::max(slide.distance - skin, 0.0f) : d;
            }
        }
    } else {
        pos -= up * down;
    }
    return pos;
}

}  // namespace runtime
