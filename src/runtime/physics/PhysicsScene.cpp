// The Bullet world and what decides which colliders may meet: the layer matrix, ignored
// pairs and the broadphase and compound-child filters.
#include "runtime/physics/PhysicsScene.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>

#include "runtime/physics/PhysicsInternal.h"

namespace runtime {

using namespace physics_internal;

namespace {

// Bullet calls this for child shapes inside compounds, where pairAllowed could only judge the
// bodies as wholes. The callback is a global, so the scene is taken from the collider; a shape
// without a collider behind it is let through.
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

// Bullet empties its list of swept-test contacts every step by freeing its storage; this
// world keeps the storage, so fast bodies (projectiles) cost no allocation a step.
class SteppedWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void createPredictiveContacts(btScalar dt) override {
        // The manifolds go back to the dispatcher before the list is emptied, since the list holds
        // the pointers needed to release them.
        for (int i = 0; i < m_predictiveManifolds.size(); ++i)
            m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
        m_predictiveManifolds.resize(0);
        // An empty array has no first element to take the address of.
        if (m_nonStaticRigidBodies.size() > 0)
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[0],
                                             m_nonStaticRigidBodies.size(), dt);
    }
};

// Static and kinematic objects that have not moved since the step before keep the contacts
// that step found: only a pair with something moving, or a new pair, is tested again. Bullet
// itself skips only pairs of two sleeping objects, and kinematic objects never sleep.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    PhysicsScene* scene = nullptr;
    if (o0->getUserIndex() == kTagCollider)
        scene = static_cast<const PxCollider*>(o0->getUserPointer())->scene;
    else if (o0->getUserIndex() == kTagBody)
        scene = static_cast<const PxBody*>(o0->getUserPointer())->scene;
    if (scene) {
        // A pair without an algorithm is new and has no contacts to keep, so it must be tested
        // even if both sides are still. Returning early leaves the existing manifolds as the last
        // test left them.
        if (pair.m_algorithm && scene->bothAtRest(o0, o1)) return;
        scene->notePairTested();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool sameXyz(const btVector3& a, const btVector3& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

// Exact comparison with no tolerance, so even a slow drift counts as movement and the pair is
// tested again.
bool samePose(const btTransform& a, const btTransform& b) {
    const btMatrix3x3& m = a.getBasis();
    const btMatrix3x3& n = b.getBasis();
    return sameXyz(a.getOrigin(), b.getOrigin()) && sameXyz(m[0], n[0]) && sameXyz(m[1], n[1]) &&
           sameXyz(m[2], n[2]);
}

// Tells whether resting contacts may be kept for this shape: convex shapes, and compounds whose
// children are neither concave nor compounds themselves. A null shape is refused.
bool solidShape(const btCollisionShape* s) {
    if (!s || s->isConcave()) return false;
    if (s->isCompound()) {
        auto* cs = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < cs->getNumChildShapes(); ++i)
            if (cs->getChildShape(i)->isConcave() || cs->getChildShape(i)->isCompound())
                return false;
    }
    return true;
}

// Puts the smaller id first, so (7, 3) and (3, 7) are the same entry in ignored_.
std::pair<std::uint64_t, std::uint64_t> orderedPair(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace

PhysicsScene::PhysicsScene() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<SteppedWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                            config_.get());
    dispatcher_->setNearCallback(&nearCallback);
    filter_ = std::make_unique<PairFilter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(gravity_);
    // Static colliders sleep; what moves updates its own bounds.
    world_->setForceUpdateAllAabbs(false);
    // These two hooks are global to Bullet and shared by every scene; childPairCallback therefore
    // keeps no scene of its own.
    gCompoundChildShapePairCallback = &childPairCallback;
    gCompoundCompoundChildShapePairCallback = &childPairCallback;
    for (auto& row : matrix_) row = 0xffffffffu;
    querySphere_ = std::make_unique<btSphereShape>(1.0f);
    queryObject_ = std::make_unique<btCollisionObject>();
    queryObject_->setCollisionShape(querySphere_.get());
    parkedShape_ = std::make_unique<btEmptyShape>();
    parked_.reserve(kMaxParked);
    previous_.reserve(256);
    current_.reserve(256);
    events_.reserve(256);
}

// Teardown runs from dependents to what they rely on: constraints refer to bodies, and the world
// must let go of its objects while the broadphase and dispatcher still exist.
PhysicsScene::~PhysicsScene() {
    for (auto& j : joints_)
        if (j->constraint && j->a) world_->removeConstraint(j->constraint);
    joints_.clear();
    for (btCollisionObject* o : parked_) world_->removeCollisionObject(o);
    parked_.clear();
    for (auto& b : bodies_) world_->removeRigidBody(b->rb.get());
    for (auto& c : colliders_)
        if (c->standalone) world_->removeCollisionObject(c->standalone.get());
    world_.reset();
}

// Takes an object out of play while keeping its broadphase proxy for a later unpark. An object
// without a proxy or already parked is left alone, and once kMaxParked are waiting the next is
// removed from the world outright.
void PhysicsScene::park(btCollisionObject* o) {
    btBroadphaseProxy* h = o->getBroadphaseHandle();
    if (!h || o->getUserIndex() == kTagParked) return;
    if (parked_.size() >= kMaxParked) {
        world_->removeCollisionObject(o);
        return;
    }
    // Existing pairs go first, which also frees their contacts; the zero group and mask set below
    // stop new ones from forming.
    world_->getPairCache()->removeOverlappingPairsContainingProxy(h, dispatcher_.get());
    o->setUserIndex(kTagParked);
    h->m_collisionFilterGroup = 0;
    h->m_collisionFilterMask = 0;
    if (auto* rb = btRigidBody::upcast(o)) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
    } else {
        // Its own shape may be released while it waits.
        o->setCollisionShape(parkedShape_.get());
    }
    o->forceActivationState(DISABLE_SIMULATION);
    parked_.push_back(o);
}

void PhysicsScene::forgetParked(btCollisionObject* o) {
    auto it = std::find(parked_.begin(), parked_.end(), o);
    if (it == parked_.end()) return;
    *it = parked_.back();
    parked_.pop_back();
}

// Park replaced a plain collider's shape and forced the activation state, and neither is restored
// here. The caller must set the real shape and pose first, because renewPairs takes the bounds
// from them. The tag is written before renewPairs since pairAllowed rejects parked objects.
void PhysicsScene::unpark(btCollisionObject* o, int tag, int filterGroup, int filterMask) {
    forgetParked(o);
    o->setUserIndex(tag);
    btBroadphaseProxy* h = o->getBroadphaseHandle();
    h->m_collisionFilterGroup = filterGroup;
    h->m_collisionFilterMask = filterMask;
    renewPairs(o);
}

void PhysicsScene::renewPairs(btCollisionObject* o) {
    btBroadphaseProxy* h = o->getBroadphaseHandle();
    world_->getPairCache()->removeOverlappingPairsContainingProxy(h, dispatcher_.get());
    // The bounds a fresh add would give it, and a collision pass at once as an add does.
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    broadphase_->setAabbForceUpdate(h, lo, hi, dispatcher_.get());
}

void PhysicsScene::addToWorld(PxBody* b) {
    world_->addRigidBody(b->rb.get());
    // Bullet sorts bodies into its non-static list when they are added, so this records which kind
    // the body was at that moment.
    b->addedStatic = b->rb->isStaticObject();
}

void PhysicsScene::setGravity(const btVector3& g) {
    gravity_ = g;
    world_->setGravity(g);
    // Bullet's own setGravity passes over sleeping bodies, so each dynamic body that uses gravity
    // is given the new value here and woken to feel it.
    for (auto& b : bodies_) {
        if (b->applied.kinematic || !b->applied.useGravity) continue;
        b->rb->setGravity(g);
        b->rb->activate(true);
    }
}

void PhysicsScene::setLayersCollide(int a, int b, bool collide) {
    // Layers wrap to 0..31, so 33 means layer 1. Both rows are written below to keep the matrix
    // symmetric, which lets a lookup take the layers in either order.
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

// Keeps ignored_ sorted and free of duplicates, as the binary search in ignored() requires. A call
// that changes nothing returns before any pair is refreshed.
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
        // A collider that is a child of a body has its pairs under the body's object, so the body
        // is what gets refreshed.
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

// The full rule for two colliders, used by the pair filter, the compound callback and self sweeps.
// Colliders with the same key never touch, nor does a held body touch its holder, whichever side
// it is on; the ignored list is searched last.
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
        // The child index is a position in children, so that list must match the compound's child
        // order. An index out of range resolves only when the body has a single child; otherwise
        // the result is null.
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[static_cast<std::size_t>(childIndex)];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

bool PhysicsScene::bothAtRest(const btCollisionObject* a, const btCollisionObject* b) {
    // Both stamps are brought up to this step, so the next step can rely on either.
    auto atRest = [this](const btCollisionObject* o) {
        if (!o->isStaticOrKinematicObject()) return false;
        PxRestStamp* st = nullptr;
        std::uint32_t edits = 0;
        if (o->getUserIndex() == kTagCollider) {
            auto* c = static_cast<PxCollider*>(o->getUserPointer());
            st = &c->rest, edits = c->edits;
        } else if (o->getUserIndex() == kTagBody) {
            auto* body = static_cast<PxBody*>(o->getUserPointer());
            st = &body->rest, edits = body->edits;
        } else {
            return false;
        }
        // An object can be in many pairs, so its stamp is worked out once per step and later pairs
        // reuse it.
        if (st->step != steps_) {
            const btCollisionShape* shape = o->getCollisionShape();
            // The stamp must come from the step just before. One from step 8 read at step 10 says
            // nothing about step 9, so the object counts as moved once and can be still again at
            // step 11.
            const bool same = st->step + 1 == steps_ && st->shape == shape && st->edits == edits &&
                              samePose(st->pose, o->getWorldTransform());
            if (!same || st->shape != shape || st->edits != edits) st->solid = solidShape(shape);
            st->still = same;
            st->pose = o->getWorldTransform();
            st->shape = shape;
            st->edits = edits;
            st->step = steps_;
        }
        return st->still && st->solid;
    };
    // Kept as two separate calls: joined directly with &&, a moving first object would leave the
    // second one's stamp out of date.
    const bool restA = atRest(a);
    const bool restB = atRest(b);
    return restA && restB;
}

// Broadphase filter for whole objects. When both sides come down to one collider it gives the
// final answer through collidersMayTouch; a body with several children is let through, and its
// children are judged later by childPairCallback.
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
            // Only a body with exactly one child can be judged by that child's layer and ignored
            // pairs at this stage.
            if (b->children.size() == 1) s.single = b->children[0];
        }
        return s;
    };
    Side a = side(o0), b = side(o1);
    // Parked and untagged objects have no key and so pair with nothing.
    if (!a.key || !b.key) return false;
    if (a.key == b.key) return false;
    // Two static volumes never meet.
    if (!a.dynamic && !b.dynamic) return false;
    if (a.body && a.body->heldBy == b.key) return false;
    if (b.body && b.body->heldBy == a.key) return false;
    if (a.single && b.single) return collidersMayTouch(a.single, b.single);
    return true;
}

}  // namespace runtime
