// Ray casts, sphere casts and sphere overlaps against the world, with the collision filters
// every query shares.
#include <algorithm>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

namespace {

// What every query sees: live colliders on the mask's layers, triggers only when asked for.
bool queryMaySee(const PxCollider* c, std::uint32_t mask, bool triggers = false) {
    // A null collider counts as unseen, so the result of colliderOf can be passed in unchecked.
    return c && c->alive && (triggers || !c->trigger) && inMask(mask, c->layer);
}

// The broad phase's first look for a query: colliders as above, bodies when at least one of
// their colliders is (each hit on a body is filtered by the collider it lands on later, so a
// body with none the query sees is not worth testing).
bool queryMayTouchProxy(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers = false) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kTagCollider)
        return queryMaySee(static_cast<const PxCollider*>(o->getUserPointer()), mask, triggers);
    // Parked and untagged objects end here, before their user pointer is read as a body.
    if (o->getUserIndex() != kTagBody) return false;
    for (const PxCollider* c : static_cast<const PxBody*>(o->getUserPointer())->children)
        if (queryMaySee(c, mask, triggers)) return true;
    return false;
}

// The collider a ray result stands for (a compound child or a mesh), when the query sees it.
PxCollider* rayResultCollider(const btCollisionWorld::LocalRayResult& r, std::uint32_t mask) {
    // Bullet reports a compound's child index in m_triangleIndex. For a standalone mesh the number
    // is a triangle, which colliderOf ignores because the object's tag already names the collider.
    // Without shape info, -1 still resolves a body that has a single child.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PxCollider* c = PhysicsScene::colliderOf(r.m_collisionObject, child);
    return queryMaySee(c, mask) ? c : nullptr;
}

// Closest ray hit with our filters: triggers never hit, layers by mask, compound children
// resolved to their collider.
struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask;
    PxCollider* collider = nullptr;
    RayClosest(const btVector3& from, const btVector3& to, std::uint32_t m)
        : ClosestRayResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryMayTouchProxy(proxy, mask);
    }
    // Bullet clips the rest of the ray to the fraction returned. A refused hit at 0.6 returns the
    // old fraction, so a visible collider at 0.8 behind it is still found; an accepted hit lets
    // the base class shorten the ray.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        PxCollider* c = rayResultCollider(r, mask);
        if (!c) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, worldNormal);
    }
};

// Gathers one hit per collider along the whole ray. Every path of addSingleResult returns
// m_closestHitFraction unchanged, so the ray is never shortened and colliders behind a hit are
// still reported.
struct RayAll : btCollisionWorld::RayResultCallback {
    std::uint32_t mask;
    btVector3 from, to;
    float length;
    std::vector<PxRayHit>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryMayTouchProxy(proxy, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        PxCollider* c = rayResultCollider(r, mask);
        if (!c) return m_closestHitFraction;
        // A mesh is hit once, at its nearest triangle.
        for (PxRayHit& h : *out) {
            if (h.collider == c) {
                // Triangles arrive in no useful order, so a nearer one replaces the stored hit.
                // With length 10, fractions 0.5 and then 0.3 leave one entry at distance 3.
                if (r.m_hitFraction * length < h.distance) {
                    h.distance = r.m_hitFraction * length;
                    h.point = from.lerp(to, r.m_hitFraction);
                    h.normal = worldNormal ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() *
                                                 r.m_hitNormalLocal;
                }
                return m_closestHitFraction;
            }
        }
        PxRayHit h;
        h.collider = c;
        h.distance = r.m_hitFraction * length;
        h.point = from.lerp(to, r.m_hitFraction);
        h.normal = worldNormal
                       ? r.m_hitNormalLocal
                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        out->push_back(h);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
};

// Collects each collider the query sphere touches once, even when a mesh or compound yields
// several contact points.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask;
    bool triggers;
    std::vector<PxCollider*>* out;
    const btCollisionObject* query;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return queryMayTouchProxy(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet may hand over the pair in either order, so the side that is not the query object
        // supplies both the object and its child index.
        bool first = w0->getCollisionObject() != query;
        const btCollisionObject* o = first ? w0->getCollisionObject() : w1->getCollisionObject();
        int idx = first ? i0 : i1;
        PxCollider* c = PhysicsScene::colliderOf(o, idx);
        if (!queryMaySee(c, mask, triggers)) return 0;
        // A positive distance is a gap between the surfaces; zero, exact touch, counts as overlap.
        if (cp.getDistance() > 0) return 0;
        if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

}  // namespace

// Gives a finite length that reaches past everything in the broadphase from this origin, by
// measuring to the farthest corner of its bounds. For bounds (-10, 0, -10) to (10, 5, 10) and an
// origin at zero, the farthest corner is 15 away and the result is 16.
float PhysicsScene::unboundedLength(const btVector3& origin) const {
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float far = 0;
    for (int k = 0; k < 8; ++k) {
        // The three bits of k choose high or low on x, y and z: k = 5 takes high x, low y, high z.
        btVector3 corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                         (k & 4) ? hi.z() : lo.z());
        far = std::max(far, (corner - origin).length());
    }
    return far + 1.0f;
}

// Cuts the asked distance down to the world's extent, since Bullet needs a finite end point and
// hits are fractions of this length. With a limit of 16, asking for 100 gives 16 and asking for 4
// gives 4.
static float rayLength(const PhysicsScene& s, const btVector3& origin, float maxDistance) {
    float limit = s.unboundedLength(origin);
    if (!(maxDistance < limit)) return limit;  // also catches infinity and NaN
    return maxDistance;
}

// dir may have any length above about 1e-6, since it is normalized here and distances come out in
// world units. On false, hit holds its default values.
bool PhysicsScene::raycast(const btVector3& origin, const btVector3& dir, float maxDistance,
                           std::uint32_t mask, PxRayHit& hit) {
    hit = PxRayHit();
    if (!finite(origin) || !finite(dir)) return false;
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir.length2() < 1e-12f || !(maxDistance > 0)) return false;
    btVector3 d = dir.normalized();
    float len = rayLength(*this, origin, maxDistance);
    btVector3 to = origin + d * len;
    RayClosest cb(origin, to, mask);
    world_->rayTest(origin, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.point = cb.m_hitPointWorld;
    hit.normal = cb.m_hitNormalWorld.normalized();
    // The fraction is of the clipped len, not of maxDistance: 0.25 of a ray cut to 16 is a
    // distance of 4.
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

// Fills out with one hit per collider, nearest first. The vector is cleared before the arguments
// are checked, so bad input leaves it empty rather than holding old hits.
void PhysicsScene::raycastAll(const btVector3& origin, const btVector3& dir, float maxDistance,
                              std::uint32_t mask, std::vector<PxRayHit>& out) {
    out.clear();
    if (!finite(origin) || !finite(dir)) return;
    if (dir.length2() < 1e-12f || !(maxDistance > 0)) return;
    btVector3 d = dir.normalized();
    RayAll cb;
    cb.mask = mask;
    cb.length = rayLength(*this, origin, maxDistance);
    cb.from = origin;
    cb.to = origin + d * cb.length;
    cb.out = &out;
    world_->rayTest(cb.from, cb.to, cb);
    for (PxRayHit& h : out) h.normal = h.normal.normalized();
    // Equal distances fall back to the collider's order, so the result does not depend on how the
    // broadphase walked its tree.
    std::sort(out.begin(), out.end(), [](const PxRayHit& a, const PxRayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->order < b.collider->order;
    });
}

// Same checks and clipping as raycast, but run through SweepClosest with self left null, so the
// mask alone filters colliders and the graze test does not apply. The distance is how far the
// sphere's centre travels, while the point is where its surface makes contact.
bool PhysicsScene::sphereCast(const btVector3& origin, float radius, const btVector3& dir,
                              float maxDistance, std::uint32_t mask, PxRayHit& hit) {
    hit = PxRayHit();
    if (!finite(origin) || !finite(dir)) return false;
    if (dir.length2() < 1e-12f || !(maxDistance > 0) || !(radius > 0)) return false;
    btVector3 d = dir.normalized();
    float len = rayLength(*this, origin, maxDistance);
    btSphereShape sphere(radius);
    SweepClosest cb;
    cb.scene = this;
    cb.mask = mask;
    cb.dir = d;
    btTransform from(btQuaternion::getIdentity(), origin);
    btTransform to(btQuaternion::getIdentity(), origin + d * len);
    world_->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.point = cb.point;
    hit.normal = cb.normal.normalized();
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

// Reuses the scene's one query sphere and object, so two overlaps on the same scene must not run
// at once. A radius that is zero, negative or NaN yields an empty list.
void PhysicsScene::overlapSphere(const btVector3& center, float radius, std::uint32_t mask,
                                 bool includeTriggers, std::vector<PxCollider*>& out) {
    out.clear();
    if (!(radius > 0) || !finite(center)) return;
    querySphere_->setUnscaledRadius(radius);
    queryObject_->setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
    OverlapCollect cb;
    cb.mask = mask;
    cb.triggers = includeTriggers;
    cb.out = &out;
    cb.query = queryObject_.get();
    world_->contactTest(queryObject_.get(), cb);
    // Contacts come in broadphase order; sorting by order makes the list repeatable.
    std::sort(out.begin(), out.end(),
              [](const PxCollider* a, const PxCollider* b) { return a->order < b->order; });
}

}  // namespace runtime
