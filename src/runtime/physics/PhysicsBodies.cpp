// Rigid bodies: their Bullet bodies, compound shapes, mass and damping, poses, and their
// release.
#include <algorithm>
#include <cmath>
#include <new>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

PxBody* PhysicsScene::createBody(const PxBodyDesc& d) {
    std::unique_ptr<PxBody> rec;
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    if (!spareBodies_.empty()) {
        // A released body comes back as new.
        rec = std::move(spareBodies_.back());
        spareBodies_.pop_back();
        rec->motion->m_graphicsWorldTrans = d.pose;
        rec->motion->m_startWorldTrans = d.pose;
        btRigidBody* rb = rec->rb.get();
        if (parkedObject(rb)) {
            // Still in the broadphase: its state is reset to a new body's, and addBody
            // brings it back into play.
            rb->setCollisionFlags(0);
            rb->setCollisionShape(rec->compound.get());
            rb->setWorldTransform(d.pose);
            rb->setInterpolationWorldTransform(d.pose);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            rb->clearForces();
            rb->setDeactivationTime(0);
            rb->setHitFraction(1);
        } else {
            // Out of the world: its Bullet body rebuilt in place.
            info.m_motionState = rec->motion.get();
            info.m_collisionShape = rec->compound.get();
            rb->~btRigidBody();
            new (rb) btRigidBody(info);
        }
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
        // A body's colliders come and go with it (a ragdoll's bones switched on at a death):
        // room for a few of each, so the first time they do allocates nothing.
        rec->children.reserve(4);
        rec->attachedTriggers.reserve(2);
    }
    PxBody* b = rec.get();
    ++b->edits;
    b->scene = this;
    b->owner = d.owner;
    b->object = d.object;
    b->order = d.order;
    b->applied = d;
    b->rb->setUserPointer(b);
    if (!parkedObject(b->rb.get())) b->rb->setUserIndex(kTagBody);
    updateMassProps(b);
    if (parkedObject(b->rb.get())) b->rb->forceActivationState(DISABLE_SIMULATION);
    bodies_.push_back(std::move(rec));
    // Room for every body to be spare at once, made while bodies are being made: switching
    // pooled bodies off in the middle of a game then never grows the spare list.
    if (spareBodies_.capacity() < bodies_.size() + spareBodies_.size())
        spareBodies_.reserve(2 * (bodies_.size() + spareBodies_.size()));
    return b;
}

void PhysicsScene::addBody(PxBody* b) {
    btRigidBody* rb = b->rb.get();
    if (parkedObject(rb)) {
        rb->forceActivationState(ACTIVE_TAG);  // as a new body starts
        updateMassProps(b);
        if (rb->isStaticObject() != b->addedStatic) {
            // It belongs in Bullet's other lists now: only a fresh add sorts it there.
            forgetParked(rb);
            world_->removeRigidBody(rb);
            rb->setUserIndex(kTagBody);
            addToWorld(b);
        } else {
            // The filter group and mask the world gives a body it adds.
            const bool dynamic = !rb->isStaticOrKinematicObject();
            unpark(rb, kTagBody,
                   dynamic ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter,
                   dynamic ? btBroadphaseProxy::AllFilter
                           : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        updateMassProps(b);
        return;
    }
    if (rb->getBroadphaseHandle()) return;
    rb->setUserIndex(kTagBody);
    addToWorld(b);
    updateMassProps(b);  // adding resets a dynamic body's gravity
}

void PhysicsScene::rebuildCompound(PxBody* b) {
    ++b->edits;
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
    btRigidBody* rb = b->rb.get();
    if (rb->getBroadphaseHandle() && !parkedObject(rb) && rb->isStaticObject() == b->addedStatic)
        renewPairs(rb);  // pairs of the old shape go, its proxy stays
    else
        refresh(rb);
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
    ++b->edits;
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
    park(b->rb.get());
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

}  // namespace runtime
