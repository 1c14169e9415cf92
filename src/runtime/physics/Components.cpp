// The physics components' methods, their registered fields and the Physics queries.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Physics.h"
#include "runtime/physics/PhysicsSystem.h"

namespace platform {

using runtime::PhysicsSystem;
using runtime::toBt;
using runtime::toVec;

namespace {
float maxOf(float a, float b) {
    return a > b ? a : b;
}

// A mirrored object has a negative scale; its box must still have positive half extents, so a size
// of (2, 2, 2) scaled by (-1, 1, 1) gives (1, 1, 1).
Vec3 absolute(Vec3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// The engine's records of components of the current world.
runtime::PxCollider* recordOf(const Collider& c) {
    // Null when no physics system is current, so callers need an answer of their own for a
    // component that has no record.
    auto* s = PhysicsSystem::current();
    return s ? s->record(c) : nullptr;
}
runtime::PxBody* recordOf(const RigidBody& rb) {
    auto* s = PhysicsSystem::current();
    return s ? s->record(rb) : nullptr;
}
}  // namespace

// --- Collider -----------------------------------------------------------------------------

void Collider::onEnable() {
    if (auto* s = PhysicsSystem::current()) s->enable(*this);
}
void Collider::onDisable() {
    if (auto* s = PhysicsSystem::current()) s->disable(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    auto* s = PhysicsSystem::current();
    return s ? s->bodyOf(*this) : nullptr;
}

// Asks the Bullet shape for its box in world space. Without a record or a shape the answer is a
// box of zero size at the object's position, not at the collider's centre.
Bounds Collider::bounds() const {
    const runtime::PxCollider* px = recordOf(*this);
    if (!px || !px->shape) return Bounds{transform().position(), Vec3::zero()};
    // A compound child has no object of its own, so its pose is the body's times its local offset.
    // Standalone colliders, including triggers attached to a body, have child at -1 and use their
    // own world pose.
    btTransform pose =
        px->body && px->child >= 0 ? px->body->rb->getWorldTransform() * px->local : px->world;
    btVector3 lo, hi;
    px->shape->getAabb(pose, lo, hi);
    // Bounds takes a centre and half extents: corners (0, 0, 0) and (2, 4, 6) give centre (1, 2,
    // 3) and extents (1, 2, 3).
    return Bounds{toVec((lo + hi) * 0.5f), toVec((hi - lo) * 0.5f)};
}

void BoxCollider::describe(TypeBuilder& t) {
    t SL_FIELDS(isTrigger, center, size);
}
void BoxCollider::describeShape(ShapeDesc& out, Vec3 scale) const {
    out.kind = ShapeKind::Box;
    out.halfExtents = absolute(Vec3::scale(size, scale) * 0.5f);
}
SL_REGISTER(BoxCollider)

void SphereCollider::describe(TypeBuilder& t) {
    t SL_FIELDS(isTrigger, center, radius);
}
void SphereCollider::describeShape(ShapeDesc& out, Vec3 scale) const {
    out.kind = ShapeKind::Sphere;
    // A sphere can't stretch, so the largest scale factor wins: radius 0.5 under scale (1, 2, 3)
    // becomes 1.5.
    out.radius = std::abs(radius) * maxOf(scale.x, maxOf(scale.y, scale.z));
}
SL_REGISTER(SphereCollider)

void CapsuleCollider::describe(TypeBuilder& t) {
    t SL_FIELDS(isTrigger, center, radius, height, direction);
}
void CapsuleCollider::describeShape(ShapeDesc& out, Vec3 scale) const {
    // The axis indexes s below, so a direction outside 0 to 2 falls back to 1, the y axis.
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    float s[3] = {scale.x, scale.y, scale.z};
    out.kind = ShapeKind::Capsule;
    out.axis = axis;
    // The radius follows the larger scale of the two axes across the capsule, the height the scale
    // along it. With axis 1 those are s[2] and s[0]: radius 0.5 and height 2 under scale (1, 2, 3)
    // become 1.5 and 4.
    out.radius = std::abs(radius) * maxOf(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    out.height = std::abs(height) * s[axis];
}
SL_REGISTER(CapsuleCollider)

void MeshCollider::describe(TypeBuilder& t) {
    t SL_FIELDS(isTrigger, mesh, size, vertices, triangles, convex);
}
// Compares the fields with the copies kept by rememberShapeFields. The vertex counts are tested
// before std::equal, which reads as many built vertices as there are current ones and would run
// past the end of a shorter list. A NaN coordinate counts as changed, since it differs from
// itself.
bool MeshCollider::shapeFieldsChanged() const {
    return builtMesh_ != mesh || !(builtSize_ == size) || builtConvex_ != convex ||
           builtTriangles_ != triangles || builtVertices_.size() != vertices.size() ||
           !std::equal(vertices.begin(), vertices.end(), builtVertices_.begin(),
                       [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; });
}
// Copies the same five fields that shapeFieldsChanged compares. A new field that affects the shape
// has to go into both, or its edits go unnoticed.
void MeshCollider::rememberShapeFields() {
    builtMesh_ = mesh, builtSize_ = size, builtConvex_ = convex;
    builtVertices_ = vertices, builtTriangles_ = triangles;
}
void MeshCollider::describeShape(ShapeDesc& out, Vec3 scale) const {
    Vec3 s = Vec3::scale(size, scale);
    if (mesh == "plane") {
        // A square of size.x by size.z at the object's origin, facing +y.
        float hx = std::abs(s.x) * 0.5f, hz = std::abs(s.z) * 0.5f;
        if (convex) {
            out.kind = ShapeKind::Box;
            // A flat square has no volume, so the convex plane is a box 0.01 thick, centred on the
            // origin: its top lies 0.005 above the plane.
            out.halfExtents = Vec3(hx, 0.005f, hz);
            return;
        }
        out.kind = ShapeKind::TriangleMesh;
        out.vertices = {Vec3(-hx, 0, -hz), Vec3(hx, 0, -hz), Vec3(hx, 0, hz), Vec3(-hx, 0, hz)};
        // The winding sets the facing: the edges from corner 0 to 2 and from 0 to 1 have a cross
        // product along +y. Swapping two indices of a triangle would turn it to face down.
        out.indices = {0, 2, 1, 0, 3, 2};
        return;
    }
    if (mesh == "triangles") {
        out.kind = convex ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh;
        out.vertices.reserve(vertices.size());
        // Vertices take the object's scale but not size, which this kind of mesh leaves unused.
        for (Vec3 v : vertices) out.vertices.push_back(Vec3::scale(v, scale));
        if (!convex) {
            const int n = static_cast<int>(vertices.size());
            // An empty list fails too. With n = 4, indices {0, 1, 2, 0, 2, 4} fail because 4 is
            // not below n, and a list of five fails as it isn't whole triples.
            bool ok = triangles.size() % 3 == 0 && !triangles.empty();
            for (int i : triangles) ok = ok && i >= 0 && i < n;
            if (!ok) {
                logError(
                    format("MeshCollider on '{0}': triangles must be whole triples of vertex "
                           "indices below {1}; the mesh collides as its hull",
                           gameObject().name(), n));
                // A hull needs just the vertices already copied, so the bad indices are left out.
                // If there are no vertices either, buildShape uses a box with half extents of 0.5.
                out.kind = ShapeKind::ConvexHull;
                return;
            }
            out.indices = triangles;
        }
        return;
    }
    if (mesh != "box")
        logError(
            format("MeshCollider on '{0}': unknown mesh \"{1}\", expected box, plane or "
                   "triangles; using a box",
                   gameObject().name(), mesh));
    // Reached by "box" and, after the error is logged, by any unknown name, so a misspelt mesh
    // still collides.
    out.kind = ShapeKind::Box;
    out.halfExtents = absolute(s * 0.5f);
}
SL_REGISTER(MeshCollider)

// --- CharacterMover -----------------------------------------------------------------------

void CharacterMover::describe(TypeBuilder& t) {
    t SL_FIELDS(height, radius, center, stepOffset, slopeLimit, skinWidth, gravity);
}
void CharacterMover::onEnable() {
    Collider::onEnable();
}
void CharacterMover::onDisable() {
    Collider::onDisable();
}
void CharacterMover::describeShape(ShapeDesc& out, Vec3 scale) const {
    out.kind = ShapeKind::Capsule;
    out.axis = 1;
    out.radius = std::abs(radius) * maxOf(scale.x, scale.z);
    out.height = std::abs(height) * scale.y;
}
unsigned CharacterMover::move(Vec3 delta) {
    auto* s = PhysicsSystem::current();
    return s ? s->move(*this, delta) : 0;
}
// An active mover goes through move, so the physics system decides how far it gets. An inactive
// one has its transform set directly, with no collision involved.
void CharacterMover::applyRootMotion(Vec3 worldDelta, Quat deltaRotation) {
    if (!isActiveAndEnabled()) {
        transform().setPositionAndRotation(transform().position() + worldDelta,
                                           deltaRotation * transform().rotation());
        return;
    }
    move(worldDelta);
    // The rotation is read after the move and turned by the delta on its left. Normalizing keeps
    // rounding errors from building up over many small turns.
    transform().setRotation((deltaRotation * transform().rotation()).normalized());
}
SL_REGISTER(CharacterMover)

// --- RigidBody ----------------------------------------------------------------------------

void RigidBody::describe(TypeBuilder& t) {
    t SL_FIELDS(mass, drag, angularDrag, useGravity, isKinematic, constraints)
        SL_OPS(wakeUp, sleep);
}
void RigidBody::onEnable() {
    if (auto* s = PhysicsSystem::current()) s->enable(*this);
}
void RigidBody::onDisable() {
    if (auto* s = PhysicsSystem::current()) s->disable(*this);
}
Vec3 RigidBody::velocity() const {
    const runtime::PxBody* px = recordOf(*this);
    // A pending request wins over the body, which still has its old velocity until the request is
    // applied. Without a record the request's value is all there is to report.
    if (requests_.setVelocity || !px) return requests_.velocity;
    return toVec(px->rb->getLinearVelocity());
}
void RigidBody::setVelocity(Vec3 v) {
    requests_.velocity = v;
    requests_.setVelocity = true;
    // Reads back at once, as the caller expects; the body takes it at the next step.
}
Vec3 RigidBody::angularVelocity() const {
    const runtime::PxBody* px = recordOf(*this);
    // The same rule as in velocity, with its own flag: a pending linear velocity doesn't hide the
    // body's real spin.
    if (requests_.setAngular || !px) return requests_.angularVelocity;
    return toVec(px->rb->getAngularVelocity());
}
void RigidBody::setAngularVelocity(Vec3 w) {
    requests_.angularVelocity = w;
    requests_.setAngular = true;
}
// Requests of one mode add up: two forces of (0, 10, 0) leave (0, 20, 0) in requests_.force. Each
// mode has its own sum because mass and time step enter each differently, and neither is applied
// here.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            requests_.force += f;
            break;
        case ForceMode::Acceleration:
            requests_.accel += f;
            break;
        case ForceMode::Impulse:
            requests_.impulse += f;
            break;
        case ForceMode::VelocityChange:
            requests_.deltaV += f;
            break;
    }
}
// Torques are gathered by mode just as addForce does for forces, in separate sums.
void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            requests_.torque += t;
            break;
        case ForceMode::Acceleration:
            requests_.angAccel += t;
            break;
        case ForceMode::Impulse:
            requests_.angImpulse += t;
            break;
        case ForceMode::VelocityChange:
            requests_.deltaW += t;
            break;
    }
}
// Keeps one target, so a second call replaces the first instead of adding to it. The flag is
// needed because any point, the origin included, is a valid target.
void RigidBody::movePosition(Vec3 p) {
    requests_.movePos = p;
    requests_.hasMovePos = true;
}
void RigidBody::moveRotation(Quat q) {
    requests_.moveRot = q;
    requests_.hasMoveRot = true;
}
// Reads the simulated pose, which a pending movePosition has not changed yet. The transform stands
// in while the body has no record.
Vec3 RigidBody::position() const {
    const runtime::PxBody* px = recordOf(*this);
    return px ? toVec(px->rb->getWorldTransform().getOrigin()) : transform().position();
}
Quat RigidBody::rotation() const {
    const runtime::PxBody* px = recordOf(*this);
    return px ? runtime::toQuat(px->rb->getWorldTransform().getRotation()) : transform().rotation();
}
void RigidBody::sleep() {
    runtime::PxBody* px = recordOf(*this);
    // updateMassProps holds kinematic bodies in DISABLE_DEACTIVATION, a state setActivationState
    // doesn't replace, so they are skipped here.
    if (px && !isKinematic) px->rb->setActivationState(ISLAND_SLEEPING);
}
void RigidBody::wakeUp() {
    // The forced form also resets the deactivation timer, so a body that had been still for a
    // while doesn't drop straight back to sleep.
    if (runtime::PxBody* px = recordOf(*this)) px->rb->activate(true);
}
bool RigidBody::isSleeping() const {
    const runtime::PxBody* px = recordOf(*this);
    // A body without a record counts as awake, and so does one that merely wants to deactivate.
    return px && px->rb->getActivationState() == ISLAND_SLEEPING;
}
SL_REGISTER(RigidBody)

// --- FixedJoint ---------------------------------------------------------------------------

void FixedJoint::describe(TypeBuilder& t) {
    t SL_FIELDS(connectedBody);
}
void FixedJoint::onEnable() {
    if (auto* s = PhysicsSystem::current()) s->enable(*this);
}
void FixedJoint::onDisable() {
    if (auto* s = PhysicsSystem::current()) s->disable(*this);
}
SL_REGISTER(FixedJoint)

// --- queries ------------------------------------------------------------------------------

SL_DESCRIBE_RECORD(RaycastHit, SL_FIELDS(point, normal, distance, collider))

namespace {
void fill(RaycastHit& out, const runtime::PxRayHit& h) {
    out.point = toVec(h.point);
    out.normal = toVec(h.normal);
    out.distance = h.distance;
    // The cast checks nothing, so the owner given when the record was created must really be a
    // Collider.
    out.collider = Ref<Collider>(static_cast<Collider*>(h.collider->owner));
}
}  // namespace

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask) {
    // Cleared before anything can fail, so a miss doesn't leave an earlier hit in the caller's
    // hands.
    hit = RaycastHit();
    auto* s = PhysicsSystem::current();
    if (!s) return false;
    runtime::PxRayHit h;
    if (!s->scene().raycast(toBt(origin), toBt(direction), maxDistance, mask.bits, h)) return false;
    fill(hit, h);
    return true;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance, mask);
}

int Physics::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out,
                        float maxDistance, LayerMask mask) {
    out.clear();
    auto* s = PhysicsSystem::current();
    if (!s) return 0;
    // Kept between calls, one per thread, so its capacity is reused instead of allocated for each
    // query.
    static thread_local std::vector<runtime::PxRayHit> hits;
    s->scene().raycastAll(toBt(origin), toBt(direction), maxDistance, mask.bits, hits);
    out.resize(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) fill(out[i], hits[i]);
    return static_cast<int>(out.size());
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, LayerMask mask) {
    hit = RaycastHit();
    auto* s = PhysicsSystem::current();
    if (!s) return false;
    runtime::PxRayHit h;
    if (!s->scene().sphereCast(toBt(origin), radius, toBt(direction), maxDistance, mask.bits, h))
        return false;
    fill(hit, h);
    return true;
}

int Physics::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                           bool includeTriggers) {
    out.clear();
    auto* s = PhysicsSystem::current();
    if (!s) return 0;
    static thread_local std::vector<runtime::PxCollider*> found;
    s->scene().overlapSphere(toBt(center), radius, mask.bits, includeTriggers, found);
    // The caller gets plain pointers it doesn't own, unlike the Ref in a RaycastHit, so they must
    // not outlive the colliders.
    for (runtime::PxCollider* c : found) out.push_back(static_cast<Collider*>(c->owner));
    return static_cast<int>(out.size());
}

// The pair is named by the components' creation orders, not their records, since createCollider
// reuses a record for another collider. With no current system the call has no effect.
void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (auto* s = PhysicsSystem::current())
        s->scene().setIgnored(a.creationOrder(), b.creationOrder(), ignore);
}

bool Physics::isIgnoringCollision(const Collider& a, const Collider& b) {
    auto* s = PhysicsSystem::current();
    return s && s->scene().ignored(a.creationOrder(), b.creationOrder());
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    // The scene stores whether layers collide, the opposite of ignore, hence the negation.
    if (auto* s = PhysicsSystem::current()) s->scene().setLayersCollide(a, b, !ignore);
}

bool Physics::layersCollide(int a, int b) {
    auto* s = PhysicsSystem::current();
    // With no current system layers count as colliding, while isIgnoringCollision answers false:
    // both mean that nothing is being ignored.
    return !s || s->scene().layersCollide(a, b);
}

Vec3 Physics::gravity() {
    auto* s = PhysicsSystem::current();
    // The fallback is ordinary earth gravity. A setGravity call made with no current system is
    // dropped, so this value would still be returned after it.
    return s ? toVec(s->scene().gravity()) : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(Vec3 g) {
    if (auto* s = PhysicsSystem::current()) s->scene().setGravity(toBt(g));
}

}  // namespace platform
