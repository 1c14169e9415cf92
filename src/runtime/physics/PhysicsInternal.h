// Shared by the physics scene's source files and included by nothing outside them: the tags
// on Bullet objects, small checks, and the convex sweep that both the queries and the mover
// run.
#pragma once

#include <cmath>

#include "runtime/physics/PhysicsScene.h"

namespace runtime::physics_internal {

// User index of Bullet objects: what the user pointer points at.
inline constexpr int kTagCollider = 1;
inline constexpr int kTagBody = 2;
// A Bullet object out of play but kept in the broadphase (PhysicsScene::park): every filter
// and query skips it because it carries neither tag above.
inline constexpr int kTagParked = 3;

inline bool parkedObject(const btCollisionObject* o) {
    return o->getBroadphaseHandle() && o->getUserIndex() == kTagParked;
}

inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline bool inMask(std::uint32_t mask, int layer) {
    return (mask >> (layer & 31)) & 1u;
}

// Primitive shapes are kept with their records and rebuilt only when their description
// changes: pooled objects come back, and colliders move into bodies, without allocating.
inline bool reusableShape(PxShapeKind k) {
    return k == PxShapeKind::Box || k == PxShapeKind::Sphere || k == PxShapeKind::Capsule;
}

// Convex sweep used by the mover and sphere casts. With `self` set it skips what the mover
// never touches; hits whose surface does not face the motion are grazes and are skipped, so
// a capsule resting on a floor can slide along it.
struct SweepClosest : btCollisionWorld::ConvexResultCallback {
    const PhysicsScene* scene;
    const PxCollider* self = nullptr;
    std::uint32_t mask = 0xffffffffu;
    btVector3 dir;
    PxCollider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kTagCollider) {
            auto* c = static_cast<const PxCollider*>(o->getUserPointer());
            if (!c->alive || c->trigger) return false;
            if (self) return scene->collidersMayTouch(self, c);
            return inMask(mask, c->layer);
        }
        if (o->getUserIndex() == kTagBody) {
            auto* b = static_cast<const PxBody*>(o->getUserPointer());
            if (self && (b->object == self->key() || b->heldBy == self->key())) return false;
            // A body none of whose colliders the sweep could hit (a ragdoll's bones on a layer
            // the mover passes through) is not swept against at all: every hit on it would be
            // turned down below.
            for (const PxCollider* c : b->children) {
                if (!c->alive || c->trigger) continue;
                if (self ? scene->collidersMayTouch(self, c) : inMask(mask, c->layer)) return true;
            }
            return false;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool worldNormal) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        PxCollider* c = PhysicsScene::colliderOf(r.m_hitCollisionObject, child);
        if (!c || !c->alive || c->trigger) return m_closestHitFraction;
        if (self ? !scene->collidersMayTouch(self, c) : !inMask(mask, c->layer))
            return m_closestHitFraction;
        btVector3 n = worldNormal ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
        if (self && n.dot(dir) > -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

}  // namespace runtime::physics_internal
