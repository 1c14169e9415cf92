#include "runtime/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "runtime/core/World.h"

namespace runtime {

using platform::Behaviour;
using platform::CharacterMover;
using platform::Collider;
using platform::FixedJoint;
using platform::GameObject;
using platform::RigidBody;
using platform::Transform;
using platform::Vec3;

namespace {
const bool g_registered = registerSystem<PhysicsSystem>(priority::kPhysics);

Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

template <class T>
void eraseOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()).normalized(), toBt(t.position()));
}

PxBodyDesc bodyDesc(const RigidBody& rb) {
    PxBodyDesc d;
    d.owner = const_cast<RigidBody*>(&rb);
    d.object = &rb.gameObject();
    d.order = rb.creationOrder();
    d.pose = poseOf(rb.transform());
    d.mass = rb.mass;
    d.kinematic = rb.isKinematic;
    d.useGravity = rb.useGravity;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.freeze = static_cast<unsigned>(rb.constraints) & 63u;
    return d;
}

bool sameSettings(const PxBodyDesc& a, const PxBodyDesc& b) {
    return a.mass == b.mass && a.kinematic == b.kinematic && a.useGravity == b.useGravity &&
           a.drag == b.drag && a.angularDrag == b.angularDrag && a.freeze == b.freeze;
}
}  // namespace

PhysicsSystem::PhysicsSystem() : scene_(std::make_unique<PhysicsScene>()) {
    colliders_.reserve(512);
    bodies_.reserve(128);
    targets_.reserve(32);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::current() {
    World* w = World::currentOrNull();
    return w ? w->system<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::shutdown(World&) {
    // Components still enabled let go of their records; the scene goes with the system.
    for (Collider* c : colliders_) c->px_ = nullptr;
    for (RigidBody* rb : bodies_) rb->px_ = nullptr;
    for (FixedJoint* j : joints_) j->px_ = nullptr;
    colliders_.clear();
    bodies_.clear();
    joints_.clear();
    movers_.clear();
}

bool PhysicsSystem::hasMover(const GameObject& go) {
    for (platform::Component* comp : go.components())
        if (auto* m = dynamic_cast<CharacterMover*>(comp); m && m->alive() && m->px_) return true;
    return false;
}

RigidBody* PhysicsSystem::nearestBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (platform::Component* comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp); rb && rb->alive() && rb->px_) return rb;
    return nullptr;
}

RigidBody* PhysicsSystem::bodyOf(const Collider& c) const {
    if (!c.px_ || !c.px_->body) return nullptr;
    return static_cast<RigidBody*>(c.px_->body->owner);
}

btTransform PhysicsSystem::colliderPose(const Collider& c) const {
    const Transform& t = c.transform();
    Vec3 center = Vec3::scale(c.localCenter(), t.lossyScale());
    if (dynamic_cast<const CharacterMover*>(&c))
        return btTransform(btQuaternion::getIdentity(), toBt(t.position() + t.rotation() * center));
    return btTransform(toBt(t.rotation()).normalized(), toBt(t.position() + t.rotation() * center));
}

void PhysicsSystem::updateMoverFlags(const GameObject& go) {
    bool has = hasMover(go);
    for (platform::Component* comp : go.components()) {
        auto* c = dynamic_cast<Collider*>(comp);
        if (c && c->px_ && !c->px_->mover) scene_->setHasMoverOnObject(c->px_, has);
    }
}

// --- colliders ----------------------------------------------------------------------------

void PhysicsSystem::enable(Collider& c) {
    if (c.px_) return;
    auto* mover = dynamic_cast<CharacterMover*>(&c);
    PhysicsScene::ColliderDesc d;
    d.owner = &c;
    d.object = &c.gameObject();
    d.order = c.creationOrder();
    d.layer = c.gameObject().layer();
    d.trigger = mover ? false : c.isTrigger;
    d.mover = mover != nullptr;
    d.hasMoverOnObject = !mover && hasMover(c.gameObject());
    Vec3 scale = absScale(c.transform());
    c.describeShape(d.shape, scale);
    c.rememberShapeFields();
    c.builtScale_ = scale;
    d.pose = colliderPose(c);
    RigidBody* rb = mover ? nullptr : nearestBody(c);
    if (rb) d.body = rb->px_;
    const btTransform pose = d.pose;
    c.px_ = scene_->createCollider(std::move(d));
    // The body's object was moved since the last step (a player put back at a respawn point
    // switching its hit box on again): the step will carry the body there, so the offset is
    // measured from there, not from the body's old pose.
    if (rb && rb->px_ && rb->transform().version() != rb->syncedVersion_) {
        const btTransform bodyAt = poseOf(rb->transform());
        scene_->setColliderPose(c.px_, pose, &bodyAt);
    }
    c.syncedVersion_ = c.transform().version();
    colliders_.push_back(&c);
    if (mover) {
        mover->grounded_ = false;
        mover->flags_ = 0;
        mover->fallVelocity_ = Vec3::zero();
        movers_.push_back(mover);
        updateMoverFlags(c.gameObject());
    }
}

void PhysicsSystem::disable(Collider& c) {
    if (!c.px_) return;
    scene_->destroyCollider(c.px_);
    c.px_ = nullptr;
    eraseOne(colliders_, &c);
    if (auto* mover = dynamic_cast<CharacterMover*>(&c)) {
        eraseOne(movers_, mover);
        mover->grounded_ = false;
        mover->flags_ = 0;
        mover->velocity_ = Vec3::zero();
        if (c.gameObject().alive()) updateMoverFlags(c.gameObject());
    }
}

void PhysicsSystem::syncCollider(Collider& c) {
    PxCollider* p = c.px_;
    if (p->layer != c.gameObject().layer()) scene_->setColliderLayer(p, c.gameObject().layer());
    if (!p->mover && p->trigger != c.isTrigger) scene_->setColliderTrigger(p, c.isTrigger);
    const Transform& t = c.transform();
    bool moved = t.version() != c.syncedVersion_;
    bool reshaped = c.shapeFieldsChanged();
    Vec3 scale = c.builtScale_;
    if (moved) {
        scale = absScale(t);
        reshaped = reshaped || !(scale == c.builtScale_);
    }
    if (reshaped) {
        PxShapeDesc d;
        c.describeShape(d, scale);
        c.rememberShapeFields();
        c.builtScale_ = scale;
        scene_->setColliderShape(p, d);
    }
    // A collider on its body's own object moves with the body; the rest follow their
    // transforms.
    bool onBodyObject = p->body && p->body->object == &c.gameObject();
    if (reshaped || (moved && !onBodyObject)) scene_->setColliderPose(p, colliderPose(c));
    c.syncedVersion_ = t.version();
}

// --- bodies -------------------------------------------------------------------------------

void PhysicsSystem::enable(RigidBody& rb) {
    if (rb.px_) return;
    rb.px_ = scene_->createBody(bodyDesc(rb));
    rb.syncedVersion_ = rb.transform().version();
    bodies_.push_back(&rb);
    for (Collider* c : colliders_)
        if (!c->px_->mover && nearestBody(*c) == &rb) scene_->attach(c->px_, rb.px_);
    scene_->addBody(rb.px_);
}

void PhysicsSystem::disable(RigidBody& rb) {
    if (!rb.px_) return;
    PxBody* b = rb.px_;
    rb.velocity_ = toVec(b->rb->getLinearVelocity());
    rb.angularVelocity_ = toVec(b->rb->getAngularVelocity());
    rb.px_ = nullptr;
    scene_->destroyBody(b);
    eraseOne(bodies_, &rb);
    // Its colliders now belong to the next body up, or to nothing.
    for (Collider* c : colliders_) {
        if (c->px_->mover || c->px_->body) continue;
        if (RigidBody* other = nearestBody(*c)) scene_->attach(c->px_, other->px_);
    }
}

void PhysicsSystem::syncBody(RigidBody& rb) {
    PxBody* b = rb.px_;
    btRigidBody* body = b->rb.get();
    PxBodyDesc want = bodyDesc(rb);
    if (!sameSettings(want, b->applied)) scene_->applyBodySettings(b, want);
    const bool kinematic = b->applied.kinematic;
    const Transform& t = rb.transform();
    if (t.version() != rb.syncedVersion_) {
        scene_->setBodyPose(b, poseOf(t), !kinematic);
        rb.syncedVersion_ = t.version();
    }
    if (rb.hasMovePos_ || rb.hasMoveRot_) {
        btTransform target =
            kinematic ? b->motion->m_graphicsWorldTrans : body->getWorldTransform();
        if (rb.hasMovePos_) target.setOrigin(toBt(rb.movePos_));
        if (rb.hasMoveRot_) target.setRotation(toBt(rb.moveRot_).normalized());
        scene_->setBodyPose(b, target, !kinematic);
    }
    if (kinematic) {
        rb.force_ = rb.accel_ = rb.impulse_ = rb.deltaV_ = Vec3::zero();
        rb.torque_ = rb.angAccel_ = rb.angImpulse_ = rb.deltaW_ = Vec3::zero();
        rb.setVelocity_ = rb.setAngular_ = false;
        return;
    }
    if (rb.setVelocity_) {
        body->setLinearVelocity(toBt(rb.velocity_) * body->getLinearFactor());
        body->activate(true);
        rb.setVelocity_ = false;
    }
    if (rb.setAngular_) {
        body->setAngularVelocity(toBt(rb.angularVelocity_) * body->getAngularFactor());
        body->activate(true);
        rb.setAngular_ = false;
    }
    const float dt = World::current().clock().fixedDeltaTime;
    const float invMass = body->getInvMass();
    Vec3 dv = (rb.force_ * dt + rb.impulse_) * invMass + rb.accel_ * dt + rb.deltaV_;
    if (!dv.isEmpty()) {
        body->setLinearVelocity(body->getLinearVelocity() + toBt(dv) * body->getLinearFactor());
        body->activate(true);
    }
    btVector3 dw = body->getInvInertiaTensorWorld() * toBt(rb.torque_ * dt + rb.angImpulse_) +
                   toBt(rb.angAccel_ * dt + rb.deltaW_);
    if (dw.length2() > 0) {
        body->setAngularVelocity(body->getAngularVelocity() + dw * body->getAngularFactor());
        body->activate(true);
    }
    rb.force_ = rb.accel_ = rb.impulse_ = rb.deltaV_ = Vec3::zero();
    rb.torque_ = rb.angAccel_ = rb.angImpulse_ = rb.deltaW_ = Vec3::zero();
}

void PhysicsSystem::writeBack() {
    for (RigidBody* rb : bodies_) {
        PxBody* b = rb->px_;
        bool moved = rb->hasMovePos_ || rb->hasMoveRot_;
        rb->hasMovePos_ = rb->hasMoveRot_ = false;
        if (b->applied.kinematic ? !moved : !b->rb->isActive()) continue;
        const btTransform& t = b->rb->getWorldTransform();
        rb->transform().setPositionAndRotation(toVec(t.getOrigin()), toQuat(t.getRotation()));
        rb->syncedVersion_ = rb->transform().version();
    }
}

// --- joints -------------------------------------------------------------------------------

void PhysicsSystem::enable(FixedJoint& j) {
    if (std::find(joints_.begin(), joints_.end(), &j) != joints_.end()) return;
    joints_.push_back(&j);
    syncJoint(j);
}

void PhysicsSystem::disable(FixedJoint& j) {
    if (j.px_) scene_->destroyJoint(j.px_);
    j.px_ = nullptr;
    eraseOne(joints_, &j);
}

void PhysicsSystem::syncJoint(FixedJoint& j) {
    RigidBody* own = j.getComponent<RigidBody>();
    PxBody* a = own && own->px_ ? own->px_ : nullptr;
    RigidBody* held = j.connectedBody.get();
    PxBody* b = held && held->px_ ? held->px_ : nullptr;
    if (a == b) b = nullptr;
    if (j.px_ && (j.px_->a != a || j.px_->b != b || !a || !b)) {
        scene_->destroyJoint(j.px_);
        j.px_ = nullptr;
    }
    if (!j.px_ && a && b) j.px_ = scene_->createFixedJoint(a, b);
    if (!a && b && !j.warned_) {
        platform::logWarning(platform::format(
            "FixedJoint on '{0}' has no rigid body on its object and holds nothing",
            j.gameObject().name()));
        j.warned_ = true;
    }
}

// --- the mover ----------------------------------------------------------------------------

void PhysicsSystem::syncMoverPose(CharacterMover& m) {
    PxCollider* p = m.px_;
    if (p->layer != m.gameObject().layer()) scene_->setColliderLayer(p, m.gameObject().layer());
    const Transform& t = m.transform();
    bool moved = t.version() != m.syncedVersion_;
    bool reshaped = m.shapeFieldsChanged();
    Vec3 scale = m.builtScale_;
    if (moved) {
        scale = absScale(t);
        reshaped = reshaped || !(scale == m.builtScale_);
    }
    if (reshaped) {
        PxShapeDesc d;
        m.describeShape(d, scale);
        m.rememberShapeFields();
        m.builtScale_ = scale;
        scene_->setColliderShape(p, d);
    }
    if (moved || reshaped) scene_->setColliderPose(p, colliderPose(m));
    m.syncedVersion_ = t.version();
}

unsigned PhysicsSystem::move(CharacterMover& m, Vec3 delta) {
    if (!m.px_) return 0;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        // A broken displacement would poison the simulation; refuse it and say so once.
        if (!m.warnedBadMove_)
            platform::logError(
                platform::format("CharacterMover on '{0}': move by a non-finite "
                                 "displacement ignored",
                                 m.gameObject().name()));
        m.warnedBadMove_ = true;
        return 0;
    }
    syncMoverPose(m);
    PxMoveParams params;
    params.stepOffset = m.stepOffset;
    params.slopeLimit = m.slopeLimit;
    params.skinWidth = m.skinWidth;
    params.wasGrounded = m.grounded_;
    PxMoveResult r = scene_->move(m.px_, toBt(delta), params);
    Vec3 moved = toVec(r.moved);
    Transform& t = m.transform();
    if (!moved.isEmpty()) t.setPosition(t.position() + moved);
    m.syncedVersion_ = t.version();
    m.grounded_ = r.grounded;
    m.flags_ = r.flags;
    const Clock& clock = World::current().clock();
    float dt = clock.inPhysicsStep ? clock.fixedDeltaTime : clock.deltaTime;
    if (clock.inPhysicsStep) {
        m.stepMoved_ += moved;
        m.velocity_ = dt > 0 ? m.stepMoved_ / dt : Vec3::zero();
    } else {
        m.velocity_ = dt > 0 ? moved / dt : Vec3::zero();
    }
    m.px_->velocity = toBt(m.velocity_);
    return r.flags;
}

// --- the step -----------------------------------------------------------------------------

void PhysicsSystem::physicsStep(World&, float dt) {
    for (RigidBody* rb : bodies_) syncBody(*rb);
    for (Collider* c : colliders_) {
        if (c->px_->mover)
            syncMoverPose(*static_cast<CharacterMover*>(c));
        else
            syncCollider(*c);
    }
    for (FixedJoint* j : joints_) syncJoint(*j);
    // Movers fall by their own gravity; a landing or a bump on the head ends the fall.
    for (std::size_t i = 0; i < movers_.size(); ++i) {
        CharacterMover* m = movers_[i];
        if (m->gravity.isEmpty()) continue;
        m->fallVelocity_ += m->gravity * dt;
        unsigned flags = move(*m, m->fallVelocity_ * dt);
        float along = Vec3::dot(m->fallVelocity_, m->gravity);
        if ((along > 0 && (flags & platform::kCollidedBelow)) ||
            (along < 0 && (flags & platform::kCollidedAbove)))
            m->fallVelocity_ = Vec3::zero();
    }
    scene_->step(dt);
    writeBack();
    for (CharacterMover* m : movers_) m->stepMoved_ = Vec3::zero();
    deliver();
}

void PhysicsSystem::deliver() {
    const std::vector<PxEvent>& events = scene_->events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PxEvent& e = events[i];
        if (!e.a->alive || !e.b->alive) continue;
        auto* a = static_cast<Collider*>(e.a->owner);
        auto* b = static_cast<Collider*>(e.b->owner);
        deliverTo(*a, *b, e, true);
        if (!e.a->alive || !e.b->alive) continue;
        deliverTo(*b, *a, e, false);
    }
}

void PhysicsSystem::deliverTo(Collider& self, Collider& other, const PxEvent& e, bool sideA) {
    const std::uint32_t bit =
        e.kind == PxEventKind::CollisionEnter ? platform::kHookCollision : platform::kHookTrigger;
    targets_.clear();
    auto collect = [&](const GameObject& go) {
        for (platform::Component* comp : go.components()) {
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (b && b->alive() && (b->type().hooks & bit)) targets_.push_back(b);
        }
    };
    collect(self.gameObject());
    RigidBody* selfBody = bodyOf(self);
    if (selfBody && &selfBody->gameObject() != &self.gameObject()) collect(selfBody->gameObject());
    if (targets_.empty()) return;

    platform::Collision col;
    if (e.kind == PxEventKind::CollisionEnter) {
        col.collider = &other;
        col.rigidBody = bodyOf(other);
        col.gameObject = &other.gameObject();
        col.transform = &other.transform();
        col.relativeVelocity = toVec(sideA ? e.relativeVelocity : -e.relativeVelocity);
        col.contactCount = e.contactCount;
        for (int k = 0; k < e.contactCount; ++k) {
            platform::ContactPoint& cp = col.contacts[k];
            cp.point = toVec(e.contacts[k].point);
            cp.normal = toVec(sideA ? e.contacts[k].normal : -e.contacts[k].normal);
            cp.separation = e.contacts[k].separation;
            cp.thisCollider = &self;
            cp.otherCollider = &other;
        }
    }
    // Handlers may add components; the scratch list was taken before any of them ran.
    const std::size_t n = targets_.size();
    for (std::size_t k = 0; k < n; ++k) {
        Behaviour* b = targets_[k];
        if (!e.a->alive || !e.b->alive) return;
        if (!b->alive() || !b->isActiveAndEnabled()) continue;
        switch (e.kind) {
            case PxEventKind::TriggerEnter:
                b->onTriggerEnter(other);
                break;
            case PxEventKind::TriggerStay:
                b->onTriggerStay(other);
                break;
            case PxEventKind::TriggerExit:
                b->onTriggerExit(other);
                break;
            case PxEventKind::CollisionEnter:
                b->onCollisionEnter(col);
                break;
        }
    }
}

}  // namespace runtime
