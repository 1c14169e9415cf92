#include "runtime/physics/PhysicsScene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace runtime {

namespace {

// User index of Bullet objects: what the user pointer points at.
constexpr int kTagCollider = 1;
constexpr int kTagBody = 2;

// Contact points farther apart than this do not count as touching. Bullet keeps points up
// to its breaking threshold (2 cm); collisions use them all (the hysteresis keeps resting
// contacts from flickering), triggers ask for a real overlap.
constexpr float kTriggerTouch = 0.0f;

bool childPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const PxCollider*>(s0->getUserPointer());
    auto* b = static_cast<const PxCollider*>(s1->getUserPointer());
    if (!a || !b) return true;
    return a->scene->collidersMayTouch(a, b);
}

struct PairFilter : btOverlapFilterCallback {
    const PhysicsScene* scene;
    explicit PairFilter(const PhysicsScene* s) : scene(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return scene->pairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

std::pair<std::uint64_t, std::uint64_t> orderedPair(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool inMask(std::uint32_t mask, int layer) {
    return (mask >> (layer & 31)) & 1u;
}

// What every query sees: live colliders on the mask's layers, triggers only when asked for.
bool queryMaySee(const PxCollider* c, std::uint32_t mask, bool triggers = false) {
    return c && c->alive && (triggers || !c->trigger) && inMask(mask, c->layer);
}

// The broad phase's first look for a query: colliders as above, compound bodies always (their
// children are filtered one by one later).
bool queryMayTouchProxy(const btBroadphaseProxy* proxy, std::uint32_t mask, bool triggers = false) {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kTagCollider)
        return queryMaySee(static_cast<const PxCollider*>(o->getUserPointer()), mask, triggers);
    return o->getUserIndex() == kTagBody;
}

// The collider a ray result stands for (a compound child or a mesh), when the query sees it.
PxCollider* rayResultCollider(const btCollisionWorld::LocalRayResult& r, std::uint32_t mask) {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PxCollider* c = PhysicsScene::colliderOf(r.m_collisionObject, child);
    return queryMaySee(c, mask) ? c : nullptr;
}

btTransform poseOf(const PxCollider* c) {
    if (c->body && c->child >= 0) return c->body->rb->getWorldTransform() * c->local;
    return c->world;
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
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
        PxCollider* c = rayResultCollider(r, mask);
        if (!c) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, worldNormal);
    }
};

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
            return true;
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
        bool first = w0->getCollisionObject() != query;
        const btCollisionObject* o = first ? w0->getCollisionObject() : w1->getCollisionObject();
        int idx = first ? i0 : i1;
        PxCollider* c = PhysicsScene::colliderOf(o, idx);
        if (!queryMaySee(c, mask, triggers)) return 0;
        if (cp.getDistance() > 0) return 0;
        if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

}  // namespace

bool PxShapeDesc::operator==(const PxShapeDesc& o) const {
    return kind == o.kind && halfExtents == o.halfExtents && radius == o.radius &&
           height == o.height && axis == o.axis && vertices == o.vertices && indices == o.indices;
}

const void* PxCollider::key() const {
    return body ? body->object : object;
}

PhysicsScene::PhysicsScene() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(gravity_);
    // Static colliders sleep; what moves updates its own bounds.
    world_->setForceUpdateAllAabbs(false);
    gCompoundChildShapePairCallback = &childPairCallback;
    gCompoundCompoundChildShapePairCallback = &childPairCallback;
    for (auto& row : matrix_) row = 0xffffffffu;
    querySphere_ = std::make_unique<btSphereShape>(1.0f);
    queryObject_ = std::make_unique<btCollisionObject>();
    queryObject_->setCollisionShape(querySphere_.get());
    previous_.reserve(256);
    current_.reserve(256);
    events_.reserve(256);
}

PhysicsScene::~PhysicsScene() {
    for (auto& j : joints_)
        if (j->constraint && j->a) world_->removeConstraint(j->constraint);
    joints_.clear();
    for (auto& b : bodies_) world_->removeRigidBody(b->rb.get());
    for (auto& c : colliders_)
        if (c->standalone) world_->removeCollisionObject(c->standalone.get());
    world_.reset();
}

void PhysicsScene::setGravity(const btVector3& g) {
    gravity_ = g;
    world_->setGravity(g);
    for (auto& b : bodies_) {
        if (b->applied.kinematic || !b->applied.useGravity) continue;
        b->rb->setGravity(g);
        b->rb->activate(true);
    }
}

void PhysicsScene::setLayersCollide(int a, int b, bool collide) {
    a &= 31, b &= 31;
    if (collide) {
        matrix_[a] |= 1u << b;
        matrix_[b] |= 1u << a;
    } else {
        matrix_[a] &= ~(1u << b);
        matrix_[b] &= ~(1u << a);
    }
    // Existing pairs are rebuilt through the filter on the next step.
    for (auto& c : colliders_)
        if (c->standalone) refresh(c->standalone.get());
    for (auto& body : bodies_) refresh(body->rb.get());
}

void PhysicsScene::setIgnored(std::uint64_t a, std::uint64_t b, bool ignore) {
    auto key = orderedPair(a, b);
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
    bool present = it != ignored_.end() && *it == key;
    if (ignore == present) return;
    if (ignore)
        ignored_.insert(it, key);
    else
        ignored_.erase(it);
    // Drop the current pair so its contacts go; the filter decides whether it comes back.
    for (auto& c : colliders_) {
        if (c->order != a && c->order != b) continue;
        if (c->body && c->child >= 0)
            refresh(c->body->rb.get());
        else if (c->standalone)
            refresh(c->standalone.get());
    }
}

bool PhysicsScene::ignored(std::uint64_t a, std::uint64_t b) const {
    if (ignored_.empty()) return false;
    return std::binary_search(ignored_.begin(), ignored_.end(), orderedPair(a, b));
}

bool PhysicsScene::collidersMayTouch(const PxCollider* a, const PxCollider* b) const {
    if (!a->alive || !b->alive) return false;
    if (a->key() == b->key()) return false;
    if (!layersCollide(a->layer, b->layer)) return false;
    if (a->body && a->body->heldBy && a->body->heldBy == b->key()) return false;
    if (b->body && b->body->heldBy && b->body->heldBy == a->key()) return false;
    return !ignored(a->order, b->order);
}

PxCollider* PhysicsScene::colliderOf(const btCollisionObject* obj, int childIndex) {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kTagCollider) return static_cast<PxCollider*>(obj->getUserPointer());
    if (obj->getUserIndex() == kTagBody) {
        auto* b = static_cast<PxBody*>(obj->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[static_cast<std::size_t>(childIndex)];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

bool PhysicsScene::pairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
    struct Side {
        const void* key = nullptr;
        bool dynamic = false;
        const PxCollider* single = nullptr;
        const PxBody* body = nullptr;
    };
    auto side = [](const btCollisionObject* o) {
        Side s;
        if (o->getUserIndex() == kTagCollider) {
            auto* c = static_cast<const PxCollider*>(o->getUserPointer());
            s.key = c->key();
            s.dynamic = c->dynamicSide();
            s.single = c;
            s.body = c->body;
        } else if (o->getUserIndex() == kTagBody) {
            auto* b = static_cast<const PxBody*>(o->getUserPointer());
            s.key = b->object;
            s.dynamic = true;
            s.body = b;
            if (b->children.size() == 1) s.single = b->children[0];
        }
        return s;
    };
    Side a = side(o0), b = side(o1);
    if (!a.key || !b.key) return false;
    if (a.key == b.key) return false;
    // Two static volumes never meet.
    if (!a.dynamic && !b.dynamic) return false;
    if (a.body && a.body->heldBy == b.key) return false;
    if (b.body && b.body->heldBy == a.key) return false;
    if (a.single && b.single) return collidersMayTouch(a.single, b.single);
    return true;
}

// ---------------------------------------------------------------------------------------
// Colliders

void PhysicsScene::buildShape(PxCollider* c) {
    if (c->keepShape) {
        c->keepShape = false;
        return;
    }
    const PxShapeDesc& d = c->desc;
    std::unique_ptr<btCollisionShape> s;
    c->meshData.reset();
    PxShapeKind kind = d.kind;
    // Bullet has no moving concave meshes: a mesh on a body collides as its hull.
    if (kind == PxShapeKind::TriangleMesh && c->body && !c->trigger) kind = PxShapeKind::ConvexHull;
    switch (kind) {
        case PxShapeKind::Box: {
            btVector3 h(std::max(std::abs(d.halfExtents.x()), 1e-3f),
                        std::max(std::abs(d.halfExtents.y()), 1e-3f),
                        std::max(std::abs(d.halfExtents.z()), 1e-3f));
            auto box = std::make_unique<btBoxShape>(h);
            box->setMargin(std::min(0.04f, 0.5f * h[h.minAxis()]));
            s = std::move(box);
            break;
        }
        case PxShapeKind::Sphere:
            s = std::make_unique<btSphereShape>(std::max(std::abs(d.radius), 1e-3f));
            break;
        case PxShapeKind::Capsule: {
            float r = std::max(std::abs(d.radius), 1e-3f);
            float cyl = std::max(std::abs(d.height) - 2 * r, 0.0f);
            if (d.axis == 0)
                s = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d.axis == 2)
                s = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else
                s = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case PxShapeKind::ConvexHull: {
            if (d.vertices.empty()) {
                s = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const btVector3& v : d.vertices) hull->addPoint(v, false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            s = std::move(hull);
            break;
        }
        case PxShapeKind::TriangleMesh: {
            // Callers validate indices; anything out of range here is dropped defensively.
            int nv = static_cast<int>(d.vertices.size());
            std::size_t tris = d.indices.size() / 3;
            bool valid = tris > 0;
            for (std::size_t i = 0; valid && i < tris * 3; ++i)
                valid = d.indices[i] >= 0 && d.indices[i] < nv;
            if (!valid) {
                s = std::make_unique<btEmptyShape>();
                break;
            }
            btIndexedMesh m;
            m.m_numTriangles = static_cast<int>(tris);
            m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.indices.data());
            m.m_triangleIndexStride = 3 * sizeof(int);
            m.m_numVertices = nv;
            m.m_vertexBase = reinterpret_cast<const unsigned char*>(d.vertices.data());
            m.m_vertexStride = sizeof(btVector3);
            m.m_indexType = PHY_INTEGER;
            m.m_vertexType = PHY_FLOAT;
            c->meshData = std::make_unique<btTriangleIndexVertexArray>();
            c->meshData->addIndexedMesh(m, PHY_INTEGER);
            s = std::make_unique<btBvhTriangleMeshShape>(c->meshData.get(), true);
            break;
        }
    }
    s->setUserPointer(c);
    c->shape = std::move(s);
}

void PhysicsScene::addStandalone(PxCollider* c) {
    if (!c->standalone) c->standalone = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->standalone.get();
    o->setCollisionShape(c->shape.get());
    o->setUserPointer(c);
    o->setUserIndex(kTagCollider);
    int flags = 0;
    // Movers, triggers riding on a body and colliders carried by a mover's object move every
    // step and must stay awake to meet sleeping static volumes.
    bool moves = c->mover || c->body || c->hasMoverOnObject;
    flags |= moves ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->forceActivationState(moves ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o->setWorldTransform(c->body ? c->body->rb->getWorldTransform() * c->local : c->world);
    c->world = o->getWorldTransform();
    c->child = -1;
    world_->addCollisionObject(o);
}

void PhysicsScene::removeStandalone(PxCollider* c) {
    if (c->standalone && c->standalone->getBroadphaseHandle())
        world_->removeCollisionObject(c->standalone.get());
}

void PhysicsScene::refresh(btCollisionObject* obj) {
    if (!obj || !obj->getBroadphaseHandle()) return;
    if (auto* rb = btRigidBody::upcast(obj)) {
        world_->removeRigidBody(rb);
        world_->addRigidBody(rb);
        auto* b = static_cast<PxBody*>(rb->getUserPointer());
        updateMassProps(b);  // adding resets gravity of dynamic bodies
    } else {
        int state = obj->getActivationState();
        world_->removeCollisionObject(obj);
        world_->addCollisionObject(obj);
        obj->forceActivationState(state);
    }
}

void PhysicsScene::refreshCollider(PxCollider* c) {
    if (c->body && c->child >= 0)
        refresh(c->body->rb.get());
    else if (c->standalone)
        refresh(c->standalone.get());
}

namespace {
// Primitive shapes are kept with released records: pooled objects come back without
// allocating when their shape is the same.
bool reusableShape(PxShapeKind k) {
    return k == PxShapeKind::Box || k == PxShapeKind::Sphere || k == PxShapeKind::Capsule;
}
}  // namespace

PxCollider* PhysicsScene::createCollider(ColliderDesc d) {
    std::unique_ptr<PxCollider> rec;
    if (!spare_.empty()) {
        auto fit = std::find_if(spare_.rbegin(), spare_.rend(), [&](const auto& r) {
            return r->shape && reusableShape(d.shape.kind) && r->desc == d.shape;
        });
        bool keep = fit != spare_.rend();
        auto it = keep ? std::prev(fit.base()) : std::prev(spare_.end());
        rec = std::move(*it);
        spare_.erase(it);
        PxCollider& r = *rec;
        r.body = nullptr;
        r.child = -1;
        r.local = btTransform::getIdentity();
        r.velocity = btVector3(0, 0, 0);
        r.alive = true;
        r.placed = false;
        r.keepShape = keep;
        if (!keep) {
            r.shape.reset();
            r.meshData.reset();
        }
    } else {
        rec = std::make_unique<PxCollider>();
    }
    PxCollider* c = rec.get();
    c->scene = this;
    c->owner = d.owner;
    c->object = d.object;
    c->order = d.order;
    c->layer = d.layer & 31;
    c->trigger = d.trigger;
    c->mover = d.mover;
    c->hasMoverOnObject = d.hasMoverOnObject;
    c->desc = std::move(d.shape);
    c->world = d.pose;
    colliders_.push_back(std::move(rec));
    attach(c, d.body);
    if (!c->body) {
        buildShape(c);
        addStandalone(c);
    }
    c->placed = true;
    return c;
}

void PhysicsScene::attach(PxCollider* c, PxBody* body) {
    bool fresh = !c->placed;
    if (!fresh && c->body == body) return;
    btTransform world = fresh ? c->world : poseOf(c);
    // Out of where it is now.
    if (!fresh) {
        if (c->body) {
            PxBody* old = c->body;
            if (c->child >= 0) {
                old->children.erase(std::find(old->children.begin(), old->children.end(), c));
                c->child = -1;
                c->body = nullptr;
                rebuildCompound(old);
            } else {
                old->attachedTriggers.erase(
                    std::find(old->attachedTriggers.begin(), old->attachedTriggers.end(), c));
                removeStandalone(c);
                c->body = nullptr;
            }
        } else {
            removeStandalone(c);
        }
    }
    c->world = world;
    c->body = body;
    if (!body) {
        if (!fresh) {
            buildShape(c);
            addStandalone(c);
        }
        return;
    }
    c->local = body->rb->getWorldTransform().inverse() * world;
    buildShape(c);
    if (c->trigger) {
        body->attachedTriggers.push_back(c);
        addStandalone(c);
    } else {
        body->children.push_back(c);
        rebuildCompound(body);
    }
}

void PhysicsScene::destroyCollider(PxCollider* c) {
    if (!c || !c->alive) return;
    if (c->body) {
        PxBody* b = c->body;
        if (c->child >= 0) {
            b->children.erase(std::find(b->children.begin(), b->children.end(), c));
            c->body = nullptr;
            c->child = -1;
            rebuildCompound(b);
        } else {
            b->attachedTriggers.erase(
                std::find(b->attachedTriggers.begin(), b->attachedTriggers.end(), c));
            removeStandalone(c);
            c->body = nullptr;
        }
    } else {
        removeStandalone(c);
    }
    c->alive = false;
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [c](const auto& p) { return p.get() == c; });
    dead_.push_back(std::move(*it));
    colliders_.erase(it);
}

void PhysicsScene::setColliderPose(PxCollider* c, const btTransform& pose,
                                   const btTransform* bodyAt) {
    if (c->body) {
        // A kinematic body moved this frame is still at its old pose until the step carries
        // it to its target: offsets are taken from the target (or from where the caller
        // knows the body is going).
        const btTransform& bodyPose = bodyAt ? *bodyAt
                                      : c->body->applied.kinematic
                                          ? c->body->motion->m_graphicsWorldTrans
                                          : c->body->rb->getWorldTransform();
        c->local = bodyPose.inverse() * pose;
        if (c->child >= 0) {
            c->body->compound->updateChildTransform(c->child, c->local, true);
            if (c->body->rb->getCollisionShape() != c->body->compound.get())
                rebuildCompound(c->body);  // no longer centred: the body needs its compound
            else if (c->body->rb->getBroadphaseHandle())
                world_->updateSingleAabb(c->body->rb.get());
            c->body->rb->activate(true);
            return;
        }
    }
    c->world = pose;
    if (c->standalone) {
        c->standalone->setWorldTransform(pose);
        if (c->standalone->getBroadphaseHandle()) world_->updateSingleAabb(c->standalone.get());
    }
}

void PhysicsScene::setColliderShape(PxCollider* c, const PxShapeDesc& shape) {
    if (c->desc == shape) return;
    c->desc = shape;
    std::unique_ptr<btCollisionShape> old = std::move(c->shape);
    std::unique_ptr<btTriangleIndexVertexArray> oldMesh = std::move(c->meshData);
    buildShape(c);
    if (c->body && c->child >= 0) {
        rebuildCompound(c->body);
    } else if (c->standalone) {
        c->standalone->setCollisionShape(c->shape.get());
        refresh(c->standalone.get());
    }
}

void PhysicsScene::setColliderLayer(PxCollider* c, int layer) {
    if (c->layer == (layer & 31)) return;
    c->layer = layer & 31;
    refreshCollider(c);
}

void PhysicsScene::setColliderTrigger(PxCollider* c, bool trigger) {
    if (c->trigger == trigger) return;
    PxBody* b = c->body;
    if (b) attach(c, nullptr);
    c->trigger = trigger;
    if (b) {
        attach(c, b);
    } else {
        removeStandalone(c);
        addStandalone(c);
    }
}

void PhysicsScene::setHasMoverOnObject(PxCollider* c, bool has) {
    if (c->hasMoverOnObject == has) return;
    c->hasMoverOnObject = has;
    if (c->body && c->child >= 0) {
        refresh(c->body->rb.get());
    } else {
        removeStandalone(c);
        addStandalone(c);
    }
}

// ---------------------------------------------------------------------------------------
// Bodies

PxBody* PhysicsScene::createBody(const PxBodyDesc& d) {
    std::unique_ptr<PxBody> rec;
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    if (!spareBodies_.empty()) {
        // A released body comes back as new: its Bullet body rebuilt in place.
        rec = std::move(spareBodies_.back());
        spareBodies_.pop_back();
        rec->motion->m_graphicsWorldTrans = d.pose;
        rec->motion->m_startWorldTrans = d.pose;
        info.m_motionState = rec->motion.get();
        info.m_collisionShape = rec->compound.get();
        btRigidBody* rb = rec->rb.get();
        rb->~btRigidBody();
        new (rb) btRigidBody(info);
        rec->heldBy = nullptr;
        rec->preStepVelocity = btVector3(0, 0, 0);
    } else {
        rec = std::make_unique<PxBody>();
        // Bodies hold few colliders: a plain list beats a tree and allocates nothing later.
        rec->compound = std::make_unique<btCompoundShape>(false, 0);
        rec->motion = std::make_unique<btDefaultMotionState>(d.pose);
        info.m_motionState = rec->motion.get();
        info.m_collisionShape = rec->compound.get();
        rec->rb = std::make_unique<btRigidBody>(info);
    }
    PxBody* b = rec.get();
    b->scene = this;
    b->owner = d.owner;
    b->object = d.object;
    b->order = d.order;
    b->applied = d;
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kTagBody);
    updateMassProps(b);
    bodies_.push_back(std::move(rec));
    return b;
}

void PhysicsScene::addBody(PxBody* b) {
    if (b->rb->getBroadphaseHandle()) return;
    world_->addRigidBody(b->rb.get());
    updateMassProps(b);  // adding resets a dynamic body's gravity
}

void PhysicsScene::rebuildCompound(PxBody* b) {
    btCompoundShape* cs = b->compound.get();
    while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
    for (std::size_t i = 0; i < b->children.size(); ++i) {
        PxCollider* c = b->children[i];
        c->child = static_cast<int>(i);
        cs->addChildShape(c->local, c->shape.get());
    }
    // A single centred convex collider is the body's own shape: Bullet's swept tests against
    // fast motion only run for convex body shapes.
    btCollisionShape* shape = cs;
    if (b->children.size() == 1) {
        const PxCollider* c = b->children[0];
        const btTransform& l = c->local;
        bool centred = l.getOrigin().length2() < 1e-12f &&
                       std::abs(std::abs(l.getRotation().getW()) - 1.0f) < 1e-6f;
        if (centred && c->shape->isConvex()) shape = c->shape.get();
    }
    b->rb->setCollisionShape(shape);
    updateMassProps(b);
    refresh(b->rb.get());
}

void PhysicsScene::updateMassProps(PxBody* b) {
    btRigidBody* rb = b->rb.get();
    const PxBodyDesc& d = b->applied;
    int flags = rb->getCollisionFlags();
    if (d.kinematic) {
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        bool wasKinematic = flags & btCollisionObject::CF_KINEMATIC_OBJECT;
        rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = std::max(d.mass, 1e-4f);
        btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
        if (!b->children.empty()) {
            b->rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
            for (int i = 0; i < 3; ++i) inertia[i] = std::max(inertia[i], 1e-4f * mass);
        }
        rb->setMassProps(mass, inertia);
        // Swept tests keep small fast bodies (projectiles) from passing through thin walls.
        if (!b->children.empty()) {
            btVector3 lo, hi;
            b->rb->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * 0.5f;
            float r = std::max(half[half.minAxis()], 1e-3f);
            rb->setCcdMotionThreshold(r);
            rb->setCcdSweptSphereRadius(r * 0.9f);
        }
        if (wasKinematic) {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->forceActivationState(ACTIVE_TAG);
        }
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    }
    rb->updateInertiaTensor();
    if (d.useGravity && !d.kinematic) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(gravity_);
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    auto damping = [](float drag) {
        return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f);
    };
    rb->setDamping(damping(d.drag), damping(d.angularDrag));
    auto f = [&](unsigned bit) { return (d.freeze & bit) ? 0.0f : 1.0f; };
    rb->setLinearFactor(btVector3(f(1), f(2), f(4)));
    rb->setAngularFactor(btVector3(f(8), f(16), f(32)));
}

void PhysicsScene::applyBodySettings(PxBody* b, const PxBodyDesc& d) {
    PxBodyDesc next = d;
    next.pose = b->applied.pose;
    const bool kinematicChanged = next.kinematic != b->applied.kinematic;
    b->applied = next;
    updateMassProps(b);
    // Bullet sorts a body into its static or moving lists when it is added to the world, and
    // a kinematic body re-added (a collider joined it) counts as static: turning it dynamic
    // needs a fresh add, or it never moves.
    if (kinematicChanged) refresh(b->rb.get());
}

void PhysicsScene::setBodyPose(PxBody* b, const btTransform& pose, bool teleport) {
    btRigidBody* rb = b->rb.get();
    if (b->applied.kinematic && !teleport) {
        // Bullet reads the target at the next step and derives the body's velocity from it.
        b->motion->m_graphicsWorldTrans = pose;
        return;
    }
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    b->motion->m_graphicsWorldTrans = pose;
    if (rb->getBroadphaseHandle()) world_->updateSingleAabb(rb);
    rb->activate(true);
}

void PhysicsScene::destroyBody(PxBody* b) {
    for (auto& j : joints_) {
        if (j->a != b && j->b != b) continue;
        if (j->constraint) world_->removeConstraint(j->constraint);
        j->release();
        if (j->b) j->b->heldBy = nullptr;
        j->a = j->b = nullptr;
    }
    btTransform pose = b->rb->getWorldTransform();
    if (b->rb->getBroadphaseHandle()) world_->removeRigidBody(b->rb.get());
    std::vector<PxCollider*>& kids = scratchColliders_;
    kids.assign(b->children.begin(), b->children.end());
    kids.insert(kids.end(), b->attachedTriggers.begin(), b->attachedTriggers.end());
    b->children.clear();
    b->attachedTriggers.clear();
    btCompoundShape* cs = b->compound.get();
    while (cs->getNumChildShapes() > 0) cs->removeChildShapeByIndex(cs->getNumChildShapes() - 1);
    for (PxCollider* c : kids) {
        if (c->child < 0) removeStandalone(c);
        c->world = pose * c->local;
        c->body = nullptr;
        c->child = -1;
        buildShape(c);
        addStandalone(c);
    }
    b->rb->setCollisionShape(b->compound.get());
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [b](const auto& p) { return p.get() == b; });
    spareBodies_.push_back(std::move(*it));
    bodies_.erase(it);
}

// ---------------------------------------------------------------------------------------
// Joints

PxJoint* PhysicsScene::createFixedJoint(PxBody* owner, PxBody* connected) {
    std::unique_ptr<PxJoint> j;
    if (spareJoints_.empty()) {
        j = std::make_unique<PxJoint>();
    } else {
        j = std::move(spareJoints_.back());
        spareJoints_.pop_back();
    }
    j->a = owner;
    j->b = connected;
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB =
        connected->rb->getWorldTransform().inverse() * owner->rb->getWorldTransform();
    j->build(*owner->rb, *connected->rb, frameA, frameB);
    for (int axis = 0; axis < 6; ++axis)
        j->constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    world_->addConstraint(j->constraint, true);
    connected->heldBy = owner->object;
    connected->rb->activate(true);
    refresh(connected->rb.get());
    joints_.push_back(std::move(j));
    return joints_.back().get();
}

void PhysicsScene::destroyJoint(PxJoint* j) {
    if (!j) return;
    if (j->constraint) world_->removeConstraint(j->constraint);
    if (j->b) {
        j->b->heldBy = nullptr;
        j->b->rb->activate(true);
        refresh(j->b->rb.get());
    }
    auto it =
        std::find_if(joints_.begin(), joints_.end(), [j](const auto& p) { return p.get() == j; });
    if (it == joints_.end()) return;
    (*it)->release();
    (*it)->a = (*it)->b = nullptr;
    spareJoints_.push_back(std::move(*it));
    joints_.erase(it);
}

// ---------------------------------------------------------------------------------------
// Stepping and events

void PhysicsScene::releaseDead() {
    if (dead_.empty()) return;
    auto deadPair = [](const Pair& p) { return !p.a->alive || !p.b->alive; };
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), deadPair), previous_.end());
    for (auto& d : dead_) {
        if (!reusableShape(d->desc.kind)) {
            d->shape.reset();
            d->meshData.reset();
        }
        spare_.push_back(std::move(d));
    }
    dead_.clear();
}

void PhysicsScene::step(float dt) {
    releaseDead();
    events_.clear();
    for (auto& b : bodies_) {
        const btTransform& t = b->rb->getWorldTransform();
        for (PxCollider* c : b->attachedTriggers) {
            c->world = t * c->local;
            c->standalone->setWorldTransform(c->world);
        }
        b->preStepVelocity = b->rb->getLinearVelocity();
    }
    world_->stepSimulation(dt, 0, dt);
    gatherPairs();
}

void PhysicsScene::gatherPairs() {
    current_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            PxCollider* c0 = colliderOf(m->getBody0(), pt.m_index0);
            PxCollider* c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->alive || !c1->alive) continue;
            if (!c0->dynamicSide() && !c1->dynamicSide()) continue;
            if (!collidersMayTouch(c0, c1)) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (trigger && pt.getDistance() > kTriggerTouch) continue;
            btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
            if (c0->order > c1->order) {
                std::swap(c0, c1);
                normal = -normal;
            }
            Pair* p = nullptr;
            if (!current_.empty() && current_.back().a == c0 && current_.back().b == c1)
                p = &current_.back();
            else {
                current_.push_back(Pair{c0, c1, trigger, 0, {}});
                p = &current_.back();
            }
            if (p->contactCount < 4) {
                PxContact& c = p->contacts[p->contactCount++];
                c.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                c.normal = normal;
                c.separation = pt.getDistance();
            }
        }
    }
    auto less = [](const Pair& x, const Pair& y) {
        if (x.a->order != y.a->order) return x.a->order < y.a->order;
        return x.b->order < y.b->order;
    };
    std::sort(current_.begin(), current_.end(), less);
    // Merge pairs reported by several manifolds.
    if (!current_.empty()) {
        std::size_t w = 0;
        for (std::size_t r = 1; r < current_.size(); ++r) {
            Pair& dst = current_[w];
            Pair& src = current_[r];
            if (src.a == dst.a && src.b == dst.b) {
                for (int k = 0; k < src.contactCount && dst.contactCount < 4; ++k)
                    dst.contacts[dst.contactCount++] = src.contacts[k];
            } else {
                current_[++w] = src;
            }
        }
        current_.resize(w + 1);
    }

    auto velocityOf = [](const PxCollider* c) {
        if (c->body) return c->body->preStepVelocity;
        return c->velocity;
    };
    auto emit = [&](PxEventKind kind, const Pair& p) {
        PxEvent e;
        e.kind = kind;
        e.a = p.a;
        e.b = p.b;
        if (kind == PxEventKind::CollisionEnter) {
            e.contactCount = p.contactCount;
            for (int k = 0; k < p.contactCount; ++k) e.contacts[k] = p.contacts[k];
            e.relativeVelocity = velocityOf(p.a) - velocityOf(p.b);
        }
        events_.push_back(e);
    };
    std::size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        bool takePrev =
            j == current_.size() || (i < previous_.size() && less(previous_[i], current_[j]));
        bool takeCur =
            i == previous_.size() || (j < current_.size() && less(current_[j], previous_[i]));
        if (takePrev) {
            if (previous_[i].trigger) emit(PxEventKind::TriggerExit, previous_[i]);
            ++i;
        } else if (takeCur) {
            emit(current_[j].trigger ? PxEventKind::TriggerEnter : PxEventKind::CollisionEnter,
                 current_[j]);
            ++j;
        } else {
            const Pair& was = previous_[i];
            const Pair& now = current_[j];
            if (was.trigger != now.trigger) {
                if (was.trigger) emit(PxEventKind::TriggerExit, was);
                emit(now.trigger ? PxEventKind::TriggerEnter : PxEventKind::CollisionEnter, now);
            } else if (now.trigger) {
                emit(PxEventKind::TriggerStay, now);
            }
            ++i, ++j;
        }
    }
    std::swap(previous_, current_);
}

// ---------------------------------------------------------------------------------------
// Queries

float PhysicsScene::unboundedLength(const btVector3& origin) const {
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float far = 0;
    for (int k = 0; k < 8; ++k) {
        btVector3 corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                         (k & 4) ? hi.z() : lo.z());
        far = std::max(far, (corner - origin).length());
    }
    return far + 1.0f;
}

static float rayLength(const PhysicsScene& s, const btVector3& origin, float maxDistance) {
    float limit = s.unboundedLength(origin);
    if (!(maxDistance < limit)) return limit;  // also catches infinity and NaN
    return maxDistance;
}

bool PhysicsScene::raycast(const btVector3& origin, const btVector3& dir, float maxDistance,
                           std::uint32_t mask, PxRayHit& hit) {
    hit = PxRayHit();
    if (!finite(origin) || !finite(dir)) return false;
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
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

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
    std::sort(out.begin(), out.end(), [](const PxRayHit& a, const PxRayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->order < b.collider->order;
    });
}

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
    std::sort(out.begin(), out.end(),
              [](const PxCollider* a, const PxCollider* b) { return a->order < b->order; });
}

// ---------------------------------------------------------------------------------------
// The capsule mover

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
