/*
 * Keeps the scene's colliders, rigid bodies, fixed joints and capsule movers matched with their
 * records in PhysicsScene, and carries results both ways. Enabling a component creates its record
 * and stores a handle in the component; disabling undoes both. Each physics step pushes component
 * changes down, bodies first, then moves the movers, runs the scene step, writes body poses back
 * to transforms and calls the behaviours' hooks. A transform's version number, remembered at each
 * sync, separates moves made by other code from those made here, so every write to a transform
 * here must refresh it.
 */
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

// Sizes must be positive, so a mirrored object gets the same shape as an unmirrored one. The sign
// still counts for the centre: colliderPose scales that with the signed value, so scale x = -2
// doubles the size and puts a centre at x = 1 on the other side, at -2.
Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

// Removes the first match and keeps the order of the rest; a pointer that is not in the list
// changes nothing.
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
    // Keeps the six freeze bits PxBodyDesc defines: position x y z, then rotation x y z.
    d.freeze = static_cast<unsigned>(rb.constraints) & 63u;
    return d;
}

// Compares only what applyBodySettings is called for. Pose is left out on purpose: syncBody
// handles it through the transform version, and including it would reapply the settings whenever
// the body moved.
bool sameSettings(const PxBodyDesc& a, const PxBodyDesc& b) {
    return a.mass == b.mass && a.kinematic == b.kinematic && a.useGravity == b.useGravity &&
           a.drag == b.drag && a.angularDrag == b.angularDrag && a.freeze == b.freeze;
}

PxShapeKind toPx(platform::ShapeKind k) {
    switch (k) {
        case platform::ShapeKind::Box:
            return PxShapeKind::Box;
        case platform::ShapeKind::Sphere:
            return PxShapeKind::Sphere;
        case platform::ShapeKind::Capsule:
            return PxShapeKind::Capsule;
        case platform::ShapeKind::TriangleMesh:
            return PxShapeKind::TriangleMesh;
        case platform::ShapeKind::ConvexHull:
            return PxShapeKind::ConvexHull;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can still
    // warn when a new kind is not handled.
    return PxShapeKind::Box;
}

// The component's shape description, in the scene's terms.
PxShapeDesc describedShape(const Collider& c, Vec3 scale) {
    platform::ShapeDesc d;
    c.describeShape(d, scale);
    PxShapeDesc out;
    out.kind = toPx(d.kind);
    out.halfExtents = toBt(d.halfExtents);
    out.radius = d.radius;
    out.height = d.height;
    out.axis = d.axis;
    out.vertices.reserve(d.vertices.size());
    for (Vec3 v : d.vertices) out.vertices.push_back(toBt(v));
    out.indices = std::move(d.indices);
    return out;
}
}  // namespace

PhysicsSystem::PhysicsSystem() : scene_(std::make_unique<PhysicsScene>()) {
    colliders_.reserve(512);
    bodies_.reserve(128);
    colliderRecords_.reserve(512);
    bodyRecords_.reserve(128);
    jointRecords_.reserve(32);
    targets_.reserve(32);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::current() {
    World* w = World::currentOrNull();
    return w ? w->system<PhysicsSystem>() : nullptr;
}

void PhysicsSystem::shutdown(World&) {
    // Components still enabled let go of their records; the scene goes with the system.
    for (Collider* c : colliders_) c->setPhysicsHandle({});
    for (RigidBody* rb : bodies_) rb->setPhysicsHandle({});
    for (FixedJoint* j : joints_) j->setPhysicsHandle({});
    colliderRecords_.clear();
    bodyRecords_.clear();
    jointRecords_.clear();
    colliders_.clear();
    bodies_.clear();
    joints_.clear();
    movers_.clear();
}

// Asks for a physics handle, so only a mover enabled here counts. Callers therefore set or clear
// the mover's handle before asking.
bool PhysicsSystem::hasMover(const GameObject& go) {
    for (platform::Component* comp : go.components())
        if (platform::isA<CharacterMover>(comp) && comp->alive() &&
            static_cast<CharacterMover*>(comp)->physicsHandle())
            return true;
    return false;
}

// Walks from the collider's own object up through its parents and takes the first live body with a
// handle. A disabled body is passed over, so the collider then falls to a body further up, if
// there is one.
RigidBody* PhysicsSystem::nearestBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (platform::Component* comp : t->gameObject().components())
            if (platform::isA<RigidBody>(comp) && comp->alive() &&
                static_cast<RigidBody*>(comp)->physicsHandle())
                return static_cast<RigidBody*>(comp);
    return nullptr;
}

// The body the scene has attached the collider to right now, whereas nearestBody works out from
// the hierarchy which one it should have. The cast relies on bodyDesc storing a RigidBody pointer
// as owner.
RigidBody* PhysicsSystem::bodyOf(const Collider& c) const {
    PxCollider* p = record(c);
    if (!p || !p->body) return nullptr;
    return static_cast<RigidBody*>(p->body->owner);
}

PxCollider* PhysicsSystem::record(const Collider& c) const {
    const ColliderRecord* r = colliderRecords_.find(c.physicsHandle());
    return r ? r->px : nullptr;
}

PxBody* PhysicsSystem::record(const RigidBody& rb) const {
    const BodyRecord* r = bodyRecords_.find(rb.physicsHandle());
    return r ? r->px : nullptr;
}

PxJoint* PhysicsSystem::jointOf(const FixedJoint& j) const {
    PxJoint* const* r = jointRecords_.find(j.physicsHandle());
    return r ? *r : nullptr;
}

btTransform PhysicsSystem::colliderPose(const Collider& c) const {
    const Transform& t = c.transform();
    Vec3 center = Vec3::scale(c.localCenter(), t.lossyScale());
    // A mover's capsule stays upright whatever the object's rotation; the rotation only swings its
    // centre around the object's position.
    if (platform::isA<CharacterMover>(&c))
        return btTransform(btQuaternion::getIdentity(), toBt(t.position() + t.rotation() * center));
    return btTransform(toBt(t.rotation()).normalized(), toBt(t.position() + t.rotation() * center));
}

// Tells the plain colliders on the object whether a mover sits beside them. The flag lets their
// pairs report even without a body (PxCollider::dynamicSide), so it must be refreshed whenever a
// mover comes or goes.
void PhysicsSystem::updateMoverFlags(const GameObject& go) {
    bool has = hasMover(go);
    for (platform::Component* comp : go.components()) {
        auto* c = platform::isA<Collider>(comp) ? static_cast<Collider*>(comp) : nullptr;
        PxCollider* p = c ? record(*c) : nullptr;
        if (p && !p->mover) scene_->setHasMoverOnObject(p, has);
    }
}

// --- colliders ----------------------------------------------------------------------------

void PhysicsSystem::enable(Collider& c) {
    if (record(c)) return;
    auto* mover = dynamic_cast<CharacterMover*>(&c);
    PhysicsScene::ColliderDesc d;
    // Stored as a Collider pointer, even for a mover, because deliver casts the untyped owner
    // straight back to Collider.
    d.owner = &c;
    d.object = &c.gameObject();
    d.order = c.creationOrder();
    d.layer = c.gameObject().layer();
    d.trigger = mover ? false : c.isTrigger;
    d.mover = mover != nullptr;
    d.hasMoverOnObject = !mover && hasMover(c.gameObject());
    Vec3 scale = absScale(c.transform());
    d.shape = describedShape(c, scale);
    c.rememberShapeFields();
    d.pose = colliderPose(c);
    RigidBody* rb = mover ? nullptr : nearestBody(c);
    if (rb) d.body = record(*rb);
    // Copied out because d is moved into createCollider, while the pose may be needed again below.
    const btTransform pose = d.pose;
    ColliderRecord r;
    r.px = scene_->createCollider(std::move(d));
    // The body's object was moved since the last step (a player put back at a respawn point
    // switching its hit box on again): the step will carry the body there, so the offset is
    // measured from there, not from the body's old pose.
    if (rb && record(*rb) && rb->transform().version() != entry(*rb).syncedVersion) {
        const btTransform bodyAt = poseOf(rb->transform());
        scene_->setColliderPose(r.px, pose, &bodyAt);
    }
    r.syncedVersion = c.transform().version();
    r.builtScale = scale;
    // The handle has to be set before updateMoverFlags runs below, since hasMover ignores a mover
    // without one.
    c.setPhysicsHandle(colliderRecords_.add(r));
    colliders_.push_back(&c);
    if (mover) {
        CharacterMover::MoveState& st = mover->moveState();
        // A mover starts in the air and at rest, so a fall speed left from before it was disabled
        // does not carry over.
        st.grounded = false;
        st.flags = 0;
        st.fallVelocity = Vec3::zero();
        movers_.push_back(mover);
        updateMoverFlags(c.gameObject());
    }
}

void PhysicsSystem::disable(Collider& c) {
    PxCollider* p = record(c);
    if (!p) return;
    // The scene keeps the dead record until its next step, so events still being delivered can
    // read alive as false. The next step also drops the pairs naming it, so the other collider of
    // a trigger pair gets no exit event.
    scene_->destroyCollider(p);
    colliderRecords_.remove(c.physicsHandle());
    c.setPhysicsHandle({});
    eraseOne(colliders_, &c);
    if (auto* mover = dynamic_cast<CharacterMover*>(&c)) {
        eraseOne(movers_, mover);
        CharacterMover::MoveState& st = mover->moveState();
        st.grounded = false;
        st.flags = 0;
        st.velocity = Vec3::zero();
        // The mover's handle is already cleared, so the search finds only another enabled mover.
        // An object on its way out needs no refresh.
        if (c.gameObject().alive()) updateMoverFlags(c.gameObject());
    }
}

// Scale is read again only when the transform version changed; otherwise the scale of the last
// build stands. Returns true when the shape was replaced, and the caller must then set the pose as
// well, because the centre offset depends on the collider's fields and the scale.
bool PhysicsSystem::rebuildShapeIfChanged(Collider& c, ColliderRecord& r, bool moved) {
    bool reshaped = c.shapeFieldsChanged();
    Vec3 scale = r.builtScale;
    if (moved) {
        scale = absScale(c.transform());
        reshaped = reshaped || !(scale == r.builtScale);
    }
    if (!reshaped) return false;
    PxShapeDesc d = describedShape(c, scale);
    c.rememberShapeFields();
    r.builtScale = scale;
    scene_->setColliderShape(r.px, d);
    return true;
}

void PhysicsSystem::syncCollider(Collider& c) {
    ColliderRecord& r = entry(c);
    PxCollider* p = r.px;
    if (p->layer != c.gameObject().layer()) scene_->setColliderLayer(p, c.gameObject().layer());
    if (!p->mover && p->trigger != c.isTrigger) scene_->setColliderTrigger(p, c.isTrigger);
    const Transform& t = c.transform();
    const bool moved = t.version() != r.syncedVersion;
    const bool reshaped = rebuildShapeIfChanged(c, r, moved);
    // A collider on its body's own object moves with the body; the rest follow their
    // transforms.
    bool onBodyObject = p->body && p->body->object == &c.gameObject();
    // After a reshape the pose is set even on the body's own object, since the centre may have
    // shifted. Movement alone is skipped there: syncBody has already passed it to the body, and
    // the collider's offset within the body is unchanged.
    if (reshaped || (moved && !onBodyObject)) scene_->setColliderPose(p, colliderPose(c));
    r.syncedVersion = t.version();
}

// --- bodies -------------------------------------------------------------------------------

void PhysicsSystem::enable(RigidBody& rb) {
    if (record(rb)) return;
    BodyRecord r;
    r.px = scene_->createBody(bodyDesc(rb));
    r.syncedVersion = rb.transform().version();
    // The handle must be set before the loop, because nearestBody sees only bodies that have one.
    rb.setPhysicsHandle(bodyRecords_.add(r));
    bodies_.push_back(&rb);
    for (Collider* c : colliders_) {
        PxCollider* p = record(*c);
        // Takes over colliders from a body higher up as well: with bodies on a parent and now on
        // its child, the child's colliders leave the parent's body for this one.
        if (!p->mover && nearestBody(*c) == &rb) scene_->attach(p, r.px);
    }
    scene_->addBody(r.px);
}

void PhysicsSystem::disable(RigidBody& rb) {
    PxBody* b = record(rb);
    if (!b) return;
    RigidBody::Requests& q = rb.requests();
    // Keeps the last velocities in the component, since the Bullet body that held them is about to
    // go.
    q.velocity = toVec(b->rb->getLinearVelocity());
    q.angularVelocity = toVec(b->rb->getAngularVelocity());
    // The handle is cleared before the colliders are handed on; otherwise nearestBody would return
    // this same body again.
    bodyRecords_.remove(rb.physicsHandle());
    rb.setPhysicsHandle({});
    scene_->destroyBody(b);
    eraseOne(bodies_, &rb);
    // Its colliders now belong to the next body up, or to nothing.
    for (Collider* c : colliders_) {
        PxCollider* p = record(*c);
        // destroyBody left this body's colliders unattached, so a null body marks the candidates.
        // Colliders that had none before are also tried, and nearestBody finds nothing for them.
        if (p->mover || p->body) continue;
        if (RigidBody* other = nearestBody(*c)) scene_->attach(p, record(*other));
    }
}

void PhysicsSystem::syncBody(RigidBody& rb) {
    BodyRecord& r = entry(rb);
    RigidBody::Requests& q = rb.requests();
    PxBody* b = r.px;
    btRigidBody* body = b->rb.get();
    PxBodyDesc want = bodyDesc(rb);
    // Settings go first: the kinematic flag read next comes from the applied ones and decides how
    // the poses and requests below are treated.
    if (!sameSettings(want, b->applied)) scene_->applyBodySettings(b, want);
    const bool kinematic = b->applied.kinematic;
    const Transform& t = rb.transform();
    if (t.version() != r.syncedVersion) {
        // A changed transform teleports a dynamic body, while for a kinematic one it becomes the
        // target of the coming step.
        scene_->setBodyPose(b, poseOf(t), !kinematic);
        r.syncedVersion = t.version();
    }
    // Runs after the transform sync, so a requested position or rotation wins over it, and the
    // half not requested keeps its value. A kinematic body starts from its motion state, from
    // which Bullet takes its next pose. The two flags stay set here because writeBack needs them
    // after the step.
    if (q.hasMovePos || q.hasMoveRot) {
        btTransform target =
            kinematic ? b->motion->m_graphicsWorldTrans : body->getWorldTransform();
        if (q.hasMovePos) target.setOrigin(toBt(q.movePos));
        if (q.hasMoveRot) target.setRotation(toBt(q.moveRot).normalized());
        scene_->setBodyPose(b, target, !kinematic);
    }
    // A kinematic body ignores forces and velocities; dropping them now keeps them from bursting
    // out if it turns dynamic later.
    if (kinematic) {
        q.force = q.accel = q.impulse = q.deltaV = Vec3::zero();
        q.torque = q.angAccel = q.angImpulse = q.deltaW = Vec3::zero();
        q.setVelocity = q.setAngular = false;
        return;
    }
    // Set velocities replace the current ones before the accumulated changes are added, so a force
    // given in the same step still counts. The factors hold zero on frozen axes, and activate
    // wakes a sleeping body, which would otherwise not move.
    if (q.setVelocity) {
        body->setLinearVelocity(toBt(q.velocity) * body->getLinearFactor());
        body->activate(true);
        q.setVelocity = false;
    }
    if (q.setAngular) {
        body->setAngularVelocity(toBt(q.angularVelocity) * body->getAngularFactor());
        body->activate(true);
        q.setAngular = false;
    }
    const float dt = World::current().clock().fixedDeltaTime;
    const float invMass = body->getInvMass();
    // Force and impulse are divided by mass, acceleration and velocity change are not. With mass
    // 2, dt 0.02, force 10, impulse 1 and acceleration 5: (0.2 + 1) * 0.5 + 0.1 = 0.7 added to the
    // velocity.
    Vec3 dv = (q.force * dt + q.impulse) * invMass + q.accel * dt + q.deltaV;
    if (!dv.isEmpty()) {
        body->setLinearVelocity(body->getLinearVelocity() + toBt(dv) * body->getLinearFactor());
        body->activate(true);
    }
    // The angular counterpart: torque and angular impulse go through the world inverse inertia,
    // while angular acceleration and velocity change bypass it.
    btVector3 dw = body->getInvInertiaTensorWorld() * toBt(q.torque * dt + q.angImpulse) +
                   toBt(q.angAccel * dt + q.deltaW);
    if (dw.length2() > 0) {
        body->setAngularVelocity(body->getAngularVelocity() + dw * body->getAngularFactor());
        body->activate(true);
    }
    // Emptied once applied, so each request acts in one step only.
    q.force = q.accel = q.impulse = q.deltaV = Vec3::zero();
    q.torque = q.angAccel = q.angImpulse = q.deltaW = Vec3::zero();
}

// Copies simulated poses to the transforms. A kinematic body is copied only after a move request,
// since otherwise its transform was the source; a dynamic one only while awake, so sleeping bodies
// leave their transforms untouched.
void PhysicsSystem::writeBack() {
    for (RigidBody* rb : bodies_) {
        BodyRecord& r = entry(*rb);
        RigidBody::Requests& q = rb->requests();
        PxBody* b = r.px;
        bool moved = q.hasMovePos || q.hasMoveRot;
        q.hasMovePos = q.hasMoveRot = false;
        if (b->applied.kinematic ? !moved : !b->rb->isActive()) continue;
        const btTransform& t = b->rb->getWorldTransform();
        rb->transform().setPositionAndRotation(toVec(t.getOrigin()), toQuat(t.getRotation()));
        // Without this the next syncBody would take our own write for an outside move and teleport
        // the body.
        r.syncedVersion = rb->transform().version();
    }
}

// --- joints -------------------------------------------------------------------------------

void PhysicsSystem::enable(FixedJoint& j) {
    // Membership in the list marks a joint as enabled, not its handle: a joint still waiting for
    // one of its bodies has no handle, and syncJoint tries again each step.
    if (std::find(joints_.begin(), joints_.end(), &j) != joints_.end()) return;
    joints_.push_back(&j);
    syncJoint(j);
}

void PhysicsSystem::disable(FixedJoint& j) {
    if (PxJoint* px = jointOf(j)) scene_->destroyJoint(px);
    jointRecords_.remove(j.physicsHandle());
    j.setPhysicsHandle({});
    eraseOne(joints_, &j);
}

void PhysicsSystem::syncJoint(FixedJoint& j) {
    RigidBody* own = j.getComponent<RigidBody>();
    PxBody* a = own ? record(*own) : nullptr;
    RigidBody* held = j.connectedBody.get();
    PxBody* b = held ? record(*held) : nullptr;
    // A body joined to itself counts as having no partner.
    if (a == b) b = nullptr;
    PxJoint* px = jointOf(j);
    // The record fits one exact pair of bodies, so a changed or lost partner ends it; a new one is
    // made below once both are present.
    if (px && (px->a != a || px->b != b || !a || !b)) {
        scene_->destroyJoint(px);
        jointRecords_.remove(j.physicsHandle());
        j.setPhysicsHandle({});
        px = nullptr;
    }
    if (!px && a && b) j.setPhysicsHandle(jointRecords_.add(scene_->createFixedJoint(a, b)));
    // warnOnce is asked last, so the single warning is not used up while the joint is merely
    // unconnected.
    if (!a && b && j.warnOnce())
        platform::logWarning(platform::format(
            "FixedJoint on '{0}' has no rigid body on its object and holds nothing",
            j.gameObject().name()));
}

// --- the mover ----------------------------------------------------------------------------

void PhysicsSystem::syncMoverPose(CharacterMover& m) {
    ColliderRecord& r = entry(m);
    PxCollider* p = r.px;
    if (p->layer != m.gameObject().layer()) scene_->setColliderLayer(p, m.gameObject().layer());
    const Transform& t = m.transform();
    const bool moved = t.version() != r.syncedVersion;
    const bool reshaped = rebuildShapeIfChanged(m, r, moved);
    if (moved || reshaped) scene_->setColliderPose(p, colliderPose(m));
    r.syncedVersion = t.version();
}

// Sweeps the capsule by delta, moves the object as far as it got and returns what it touched. A
// mover that is not enabled does not move and returns 0.
unsigned PhysicsSystem::move(CharacterMover& m, Vec3 delta) {
    if (!record(m)) return 0;
    CharacterMover::MoveState& st = m.moveState();
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        // A broken displacement would poison the simulation; refuse it and say so once.
        if (!st.warnedBadMove)
            platform::logError(
                platform::format("CharacterMover on '{0}': move by a non-finite "
                                 "displacement ignored",
                                 m.gameObject().name()));
        st.warnedBadMove = true;
        return 0;
    }
    // The object may have been moved or reshaped since the last sync; the sweep must start from
    // where it is now.
    syncMoverPose(m);
    ColliderRecord& rec = entry(m);
    PxMoveParams params;
    params.stepOffset = m.stepOffset;
    params.slopeLimit = m.slopeLimit;
    params.skinWidth = m.skinWidth;
    params.wasGrounded = st.grounded;
    PxMoveResult r = scene_->move(rec.px, toBt(delta), params);
    Vec3 moved = toVec(r.moved);
    Transform& t = m.transform();
    // Adds the distance travelled instead of copying the capsule's pose, which includes the centre
    // offset.
    if (!moved.isEmpty()) t.setPosition(t.position() + moved);
    // Marks our own write as known, so the next sync does not place the capsule again.
    rec.syncedVersion = t.version();
    st.grounded = r.grounded;
    st.flags = r.flags;
    const Clock& clock = World::current().clock();
    float dt = clock.inPhysicsStep ? clock.fixedDeltaTime : clock.deltaTime;
    if (clock.inPhysicsStep) {
        // Several moves in one step add up to one velocity: 0.06 and then 0.04 with dt 0.02 give 5
        // units per second, not 2. Outside the step, each move stands alone over the frame time.
        st.stepMoved += moved;
        st.velocity = dt > 0 ? st.stepMoved / dt : Vec3::zero();
    } else {
        st.velocity = dt > 0 ? moved / dt : Vec3::zero();
    }
    // The scene reads this as the mover's speed when it works out a collision's relative velocity.
    rec.px->velocity = toBt(st.velocity);
    // The scene's bits go out unchanged, so kMoveSides, kMoveAbove and kMoveBelow have to match
    // the platform's collision flags.
    return r.flags;
}

// --- the step -----------------------------------------------------------------------------

void PhysicsSystem::physicsStep(World&, float dt) {
    // Bodies come before colliders because a collider's offset is taken from its body's current
    // pose, which a teleport here may just have changed.
    for (RigidBody* rb : bodies_) syncBody(*rb);
    for (Collider* c : colliders_) {
        if (record(*c)->mover)
            syncMoverPose(*static_cast<CharacterMover*>(c));
        else
            syncCollider(*c);
    }
    for (FixedJoint* j : joints_) syncJoint(*j);
    // Movers fall by their own gravity; a landing or a bump on the head ends the fall.
    for (std::size_t i = 0; i < movers_.size(); ++i) {
        CharacterMover* m = movers_[i];
        if (m->gravity.isEmpty()) continue;
        // Speed grows before the move: from rest with gravity -9.81 and dt 0.02, the speed becomes
        // -0.1962 and the first step falls about 0.0039.
        m->moveState().fallVelocity += m->gravity * dt;
        unsigned flags = move(*m, m->moveState().fallVelocity * dt);
        // Positive while falling along gravity, negative while moving against it. A floor
        // therefore ends only a fall and a ceiling only a rise; touching the ground on the way up
        // keeps the speed.
        float along = Vec3::dot(m->moveState().fallVelocity, m->gravity);
        if ((along > 0 && (flags & platform::kCollidedBelow)) ||
            (along < 0 && (flags & platform::kCollidedAbove)))
            m->moveState().fallVelocity = Vec3::zero();
    }
    scene_->step(dt);
    writeBack();
    // Cleared before the handlers run, so a move made by one of them starts a fresh sum.
    for (CharacterMover* m : movers_) m->moveState().stepMoved = Vec3::zero();
    deliver();
}

// Each event goes to both sides, a first. A handler may disable either collider, so alive is
// tested before the owner is used and again between the two sides.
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
        // The registry knows which types are behaviours with these hooks: no cast is tried
        // on the object's other components.
        for (platform::Component* comp : go.components()) {
            const platform::TypeInfo& t = comp->type();
            if (t.isBehaviour && (t.hooks & bit) && comp->alive())
                targets_.push_back(static_cast<Behaviour*>(comp));
        }
    };
    collect(self.gameObject());
    RigidBody* selfBody = bodyOf(self);
    // A body on a parent object hears the contacts of its child colliders too. The comparison
    // keeps behaviours from being called twice when body and collider share an object.
    if (selfBody && &selfBody->gameObject() != &self.gameObject()) collect(selfBody->gameObject());
    if (targets_.empty()) return;

    platform::Collision col;
    if (e.kind == PxEventKind::CollisionEnter) {
        col.collider = &other;
        col.rigidBody = bodyOf(other);
        col.gameObject = &other.gameObject();
        col.transform = &other.transform();
        // The event stores a minus b, so flipping it for b gives each side its own velocity minus
        // the other's. If a falls at (0, -3, 0) onto a resting b, a gets (0, -3, 0) and b gets (0,
        // 3, 0). Normals flip likewise and point towards the receiving collider on both sides.
        col.relativeVelocity = toVec(sideA ? e.relativeVelocity : -e.relativeVelocity);
        col.contactCount = e.contactCount;
        // The scene records at most four points per pair, so the contacts array must hold four.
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
        // A dead collider ends the event for all remaining targets, while a behaviour that was
        // destroyed or switched off by an earlier handler is merely skipped.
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
