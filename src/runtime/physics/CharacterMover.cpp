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

namespace {
const btVector3 kUp(0, 1, 0);
}  // namespace

// What the steps of one try at a move share.
struct PhysicsScene::MoveTry {
    PxCollider* mover;
    PxMoveResult& res;
    btVector3 start;
    float skin;
    float cosLimit;  // cosine of the slope limit: normals with less y are too steep
    float stepTop;   // contacts higher than this above the feet are walls, however round
    btVector3 pos;
    float rise;   // the vertical part of the move (rising when positive)
    btVector3 h;  // the sideways part
    float stepUp = 0;
    bool steppedOnSteep = false;

    MoveTry(PxCollider* m, const btVector3& from, const btVector3& delta, const PxMoveParams& p,
            float stepOffset, PxMoveResult& r)
        : mover(m),
          res(r),
          start(from),
          skin(std::max(p.skinWidth, 1e-4f)),
          cosLimit(std::cos(std::clamp(p.slopeLimit, 0.0f, 90.0f) * 0.017453292f)),
          stepTop(from.y() - 0.5f * std::max(m->desc.height, 2 * m->desc.radius) +
                  std::max(stepOffset, 0.0f) + skin),
          pos(from),
          rise(delta.y()),
          h(delta.x(), 0, delta.z()) {}
    bool sideways() const { return h.length2() > 1e-12f; }
};

btVector3 PhysicsScene::moveFrom(PxCollider* mover, const btVector3& start, const btVector3& delta,
                                 const PxMoveParams& p, float stepOffset, PxMoveResult& res,
                                 bool& steppedOnSteep) {
    MoveTry t(mover, start, delta, p, stepOffset, res);
    // Rising part first, so a jump clears what it can before moving sideways.
    if (t.rise > 0) riseFirst(t);
    // Step up before a sideways move on the ground, and come back down after it.
    if (t.sideways() && t.rise <= 0 && stepOffset > 0) stepUpBy(t, stepOffset);
    slideSideways(t);
    comeDown(t);
    steppedOnSteep = t.steppedOnSteep;
    return t.pos;
}

void PhysicsScene::riseFirst(MoveTry& t) {
    PxSweepHit hit = sweep(t.mover, t.pos, kUp * t.rise);
    if (hit.hit) {
        t.pos += kUp * std::max(hit.distance - t.skin, 0.0f);
        t.res.flags |= kMoveAbove;
    } else {
        t.pos += kUp * t.rise;
    }
}

void PhysicsScene::stepUpBy(MoveTry& t, float stepOffset) {
    PxSweepHit hit = sweep(t.mover, t.pos, kUp * stepOffset);
    t.stepUp = hit.hit ? std::max(hit.distance - t.skin, 0.0f) : stepOffset;
    t.pos += kUp * t.stepUp;
}

// The sideways part slides along what it meets, up to four sweeps. What is too steep (or
// too high) to walk up is a wall, slid along horizontally; gentler slopes are walked up.
void PhysicsScene::slideSideways(MoveTry& t) {
    btVector3 rem = t.h;
    for (int it = 0; it < 4 && rem.length2() > 1e-12f; ++it) {
        PxSweepHit hit = sweep(t.mover, t.pos, rem);
        if (!hit.hit) {
            t.pos += rem;
            break;
        }
        float len = rem.length();
        btVector3 dir = rem / len;
        float travel = std::clamp(hit.distance - t.skin, 0.0f, len);
        t.pos += dir * travel;
        btVector3 n = hit.normal;
        bool wall = n.y() < t.cosLimit || (n.y() < 0.999f && hit.point.y() > t.stepTop);
        if (wall) {
            t.res.flags |= n.y() < -0.5f ? kMoveAbove : kMoveSides;
            n.setY(0);
            if (n.length2() < 1e-8f) break;
            n.normalize();
        }
        btVector3 left = dir * (len - travel);
        rem = left - n * left.dot(n);
        if (rem.dot(t.h) <= 0) break;
    }
}

// Down: the step taken up, the falling part, and a short probe for ground contact.
void PhysicsScene::comeDown(MoveTry& t) {
    const float down = t.stepUp + std::max(-t.rise, 0.0f);
    PxSweepHit hit = sweep(t.mover, t.pos, -kUp * (down + 2 * t.skin));
    if (!hit.hit) {
        t.pos -= kUp * down;
        return;
    }
    float travel = std::max(hit.distance - t.skin, 0.0f);
    float drop = std::min(travel, down);
    t.pos -= kUp * drop;
    t.res.flags |= kMoveBelow;
    bool steep = hit.normal.y() < t.cosLimit;
    if (steep && t.stepUp > 0 && t.sideways() && hit.point.y() <= t.stepTop)
        steep = !landedOnStepEdge(t, hit);
    if (steep && t.stepUp > 0 && t.pos.y() > t.start.y() + 1e-4f) t.steppedOnSteep = true;
    if (steep && down - drop > 1e-5f) slideDownSteep(t, hit, down - drop);
}

// The rounded foot meets the top edge of a step low enough to take with a slanted contact;
// what counts is the surface just beyond that edge.
bool PhysicsScene::landedOnStepEdge(const MoveTry& t, const PxSweepHit& hit) {
    const btVector3 ahead = t.h.normalized();
    const btVector3 from = hit.point + ahead * 0.01f + kUp * (t.skin + 0.01f);
    PxRayHit under;
    return raycast(from, -kUp, 2 * t.skin + 0.03f, 0xffffffffu, under) &&
           under.collider == hit.collider && under.normal.y() >= t.cosLimit &&
           under.point.y() <= t.stepTop;
}

// Falling onto something too steep to stand on: slide down along it.
void PhysicsScene::slideDownSteep(MoveTry& t, const PxSweepHit& hit, float left) {
    btVector3 d = -kUp * left;
    d -= hit.normal * d.dot(hit.normal);
    float dl = d.length();
    if (dl > 1e-6f) {
        PxSweepHit slide = sweep(t.mover, t.pos, d);
        t.pos += slide.hit ? d / dl * std::max(slide.distance - t.skin, 0.0f) : d;
    }
}

}  // namespace runtime
