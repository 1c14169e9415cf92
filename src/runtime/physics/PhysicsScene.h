// The Bullet side of physics, free of the object model: colliders, bodies, fixed joints,
// queries, the capsule mover's sweeps and the per-step pair tracking that turns Bullet's
// contact manifolds into enter / stay / exit events. The component layer (PhysicsSystem)
// owns the mapping from scene components to these records.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace runtime {

class PhysicsScene;
struct PxBody;

enum class PxShapeKind : std::uint8_t { Box, Sphere, Capsule, TriangleMesh, ConvexHull };

// A collider's shape in world units (object scale already applied).
struct PxShapeDesc {
    PxShapeKind kind = PxShapeKind::Box;
    btVector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                      // sphere, capsule
    float height = 2.0f;                      // capsule, end to end
    int axis = 1;                             // capsule: 0 x, 1 y, 2 z
    std::vector<btVector3> vertices;          // meshes
    std::vector<int> indices;                 // triangle mesh: three per triangle

    bool operator==(const PxShapeDesc& o) const;
};

// What the pair search last saw of a collision object, to tell whether it has been at rest
// since the step before (see PhysicsScene::bothAtRest).
struct PxRestStamp {
    btTransform pose = btTransform::getIdentity();
    const btCollisionShape* shape = nullptr;
    std::uint32_t edits = 0;
    std::uint64_t step = 0;  // the step it was taken in (0: never)
    bool still = false;      // unchanged since the step before
    bool solid = false;      // no triangle mesh in its shape
};

// One collider (or the mover's capsule). Its identity lasts from create to destroy, across
// attaching to and detaching from bodies, so contact pairs survive those changes.
struct PxCollider {
    PhysicsScene* scene = nullptr;
    void* owner = nullptr;         // the component
    const void* object = nullptr;  // identity of its scene object
    std::uint64_t order = 0;       // creation order: sorts events and pairs
    int layer = 0;
    bool trigger = false;
    bool mover = false;
    bool alive = true;
    PxShapeDesc desc;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    // Attached body (compound child unless a trigger) and the pose relative to it; for an
    // unattached collider `local` is unused and `world` is the pose.
    PxBody* body = nullptr;
    btTransform local = btTransform::getIdentity();
    btTransform world = btTransform::getIdentity();
    int child = -1;                                 // index in the body's compound
    std::unique_ptr<btCollisionObject> standalone;  // when not a compound child
    btVector3 velocity{0, 0, 0};                    // movers: last move's velocity
    bool placed = false;                            // in the world or in a body
    PxShapeDesc builtFor;  // what `shape` was built from, when it is a primitive kept for reuse
    // Bumped by every change of its pose or shape made outside the step.
    std::uint32_t edits = 0;
    PxRestStamp rest;

    // Objects sharing a key never touch (colliders of one body, the mover and its hit box).
    const void* key() const;
    // Whether pairs with this collider can report at all.
    bool dynamicSide() const { return body != nullptr || mover || hasMoverOnObject; }
    bool hasMoverOnObject = false;
};

struct PxBodyDesc {
    void* owner = nullptr;
    const void* object = nullptr;
    std::uint64_t order = 0;
    btTransform pose = btTransform::getIdentity();
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    unsigned freeze = 0;  // bits: position x y z, rotation x y z
};

struct PxBody {
    PhysicsScene* scene = nullptr;
    void* owner = nullptr;
    const void* object = nullptr;
    std::uint64_t order = 0;
    PxBodyDesc applied;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> rb;
    std::vector<PxCollider*> children;  // compound children, by child index
    std::vector<PxCollider*> attachedTriggers;
    const void* heldBy = nullptr;  // key of the object whose fixed joint holds this body
    btVector3 preStepVelocity{0, 0, 0};
    bool addedStatic = false;  // in Bullet's static lists since it was last added to the world
    // Bumped by every change of its pose, compound or settings made outside the step.
    std::uint32_t edits = 0;
    PxRestStamp rest;
};

struct PxJoint {
    PxBody* a = nullptr;
    PxBody* b = nullptr;
    // Built in place in the record, and records are reused, so grabbing and letting go
    // again and again allocates nothing.
    btFixedConstraint* constraint = nullptr;

    void build(btRigidBody& owner, btRigidBody& connected, const btTransform& frameA,
               const btTransform& frameB) {
        release();
        constraint = new (storage_) btFixedConstraint(owner, connected, frameA, frameB);
    }
    void release() {
        if (constraint) constraint->~btFixedConstraint();
        constraint = nullptr;
    }
    PxJoint() = default;
    PxJoint(const PxJoint&) = delete;
    PxJoint& operator=(const PxJoint&) = delete;
    ~PxJoint() { release(); }

  private:
    alignas(btFixedConstraint) unsigned char storage_[sizeof(btFixedConstraint)];
};

struct PxContact {
    btVector3 point;
    btVector3 normal;  // points from b towards a
    float separation = 0;
};

enum class PxEventKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct PxEvent {
    PxEventKind kind = PxEventKind::TriggerEnter;
    PxCollider* a = nullptr;  // lower creation order
    PxCollider* b = nullptr;
    int contactCount = 0;
    PxContact contacts[4];
    btVector3 relativeVelocity{0, 0, 0};  // velocity of a minus velocity of b before the step
};

struct PxRayHit {
    PxCollider* collider = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float distance = 0;
};

struct PxSweepHit {
    bool hit = false;
    float distance = 0;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    PxCollider* collider = nullptr;
};

struct PxMoveParams {
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.02f;
    bool wasGrounded = false;
};

enum PxMoveFlags : unsigned { kMoveSides = 1, kMoveAbove = 2, kMoveBelow = 4 };

struct PxMoveResult {
    btVector3 moved{0, 0, 0};
    unsigned flags = 0;
    bool grounded = false;
};

class PhysicsScene {
  public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    btDiscreteDynamicsWorld& world() { return *world_; }
    void setGravity(const btVector3& g);
    btVector3 gravity() const { return gravity_; }

    // Layers: all 32 collide with each other unless told otherwise.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }
    // Pairs of colliders (by creation order) that never touch.
    void setIgnored(std::uint64_t orderA, std::uint64_t orderB, bool ignore);
    bool ignored(std::uint64_t orderA, std::uint64_t orderB) const;

    // Colliders. `body` attaches it (non-triggers become compound children), `pose` is the
    // world pose; the pose relative to the body is derived from the body's current pose.
    struct ColliderDesc {
        void* owner = nullptr;
        const void* object = nullptr;
        std::uint64_t order = 0;
        int layer = 0;
        bool trigger = false;
        bool mover = false;
        bool hasMoverOnObject = false;
        PxShapeDesc shape;
        btTransform pose = btTransform::getIdentity();
        PxBody* body = nullptr;
    };
    PxCollider* createCollider(ColliderDesc desc);
    // Out of the world at once; the record is released at the next step, so events of the
    // step being delivered can still name it (alive reads false).
    void destroyCollider(PxCollider* c);
    // `bodyAt`, when given, is where the collider's body is about to be placed.
    void setColliderPose(PxCollider* c, const btTransform& worldPose,
                         const btTransform* bodyAt = nullptr);
    void setColliderShape(PxCollider* c, const PxShapeDesc& shape);
    void setColliderLayer(PxCollider* c, int layer);
    void setColliderTrigger(PxCollider* c, bool trigger);
    void setHasMoverOnObject(PxCollider* c, bool has);
    // Moves a collider into a body (or out of it with nullptr) keeping its world pose.
    void attach(PxCollider* c, PxBody* body);

    // A new body stays out of the world until addBody, so its colliders can be attached
    // first without rebuilding it in the world once per collider.
    PxBody* createBody(const PxBodyDesc& desc);
    void addBody(PxBody* b);
    // Detaches its colliders (they stay where they are, unattached) and drops its joints.
    void destroyBody(PxBody* b);
    void applyBodySettings(PxBody* b, const PxBodyDesc& desc);
    // Teleport (static and dynamic) or kinematic target for the next step.
    void setBodyPose(PxBody* b, const btTransform& pose, bool teleport);
    btTransform bodyPose(const PxBody* b) const { return b->rb->getWorldTransform(); }

    PxJoint* createFixedJoint(PxBody* owner, PxBody* connected);
    void destroyJoint(PxJoint* j);

    // One fixed step; afterwards events() lists this step's trigger and collision events.
    void step(float dt);
    const std::vector<PxEvent>& events() const { return events_; }

    // Queries. Triggers are never hit; mask bit i selects layer i.
    bool raycast(const btVector3& origin, const btVector3& dir, float maxDistance,
                 std::uint32_t mask, PxRayHit& hit);
    // Every hit along the ray, nearest first.
    void raycastAll(const btVector3& origin, const btVector3& dir, float maxDistance,
                    std::uint32_t mask, std::vector<PxRayHit>& out);
    bool sphereCast(const btVector3& origin, float radius, const btVector3& dir, float maxDistance,
                    std::uint32_t mask, PxRayHit& hit);
    void overlapSphere(const btVector3& center, float radius, std::uint32_t mask,
                       bool includeTriggers, std::vector<PxCollider*>& out);

    // The capsule mover: sweeps with collision and slides; the capsule's standalone object
    // ends at the new place.
    PxMoveResult move(PxCollider* mover, const btVector3& delta, const PxMoveParams& p);

    // Distance to the farthest corner of everything in the world from `origin`, plus one:
    // the length an unbounded ray needs.
    float unboundedLength(const btVector3& origin) const;

    std::size_t colliderCount() const { return colliders_.size(); }

    // Pair filtering, shared by the broadphase filter and the compound child callback.
    bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
    bool collidersMayTouch(const PxCollider* a, const PxCollider* b) const;
    // The collider a contact or query result on `obj` refers to (child index for bodies).
    static PxCollider* colliderOf(const btCollisionObject* obj, int childIndex);
    // Whether a pair of static or kinematic objects, neither a triangle mesh, has both of them
    // exactly where and as they were in the step before: its contacts are then the ones that
    // step found, and the pair search keeps them without testing the shapes again.
    bool bothAtRest(const btCollisionObject* a, const btCollisionObject* b);
    std::uint64_t stepCount() const { return steps_; }
    // Pairs handed to the shape tests in the last step (pairs at rest are not).
    std::size_t pairsTested() const { return pairsTested_; }
    void notePairTested() { ++pairsTested_; }

  private:
    struct Pair {
        PxCollider* a;
        PxCollider* b;
        bool trigger;
        int contactCount;
        PxContact contacts[4];
    };

    // Removing an object from the Bullet world frees its broadphase proxy and adding it
    // allocates a new one, so objects leaving play are parked instead: kept in the
    // broadphase without tags, pairs or simulation, and brought back by unpark. At most
    // kMaxParked wait there; beyond that they leave the world for real.
    static constexpr std::size_t kMaxParked = 256;
    void park(btCollisionObject* o);
    void unpark(btCollisionObject* o, int tag, int filterGroup, int filterMask);
    void forgetParked(btCollisionObject* o);
    // What removing and re-adding an object does to its pairs and bounds, keeping its proxy.
    void renewPairs(btCollisionObject* o);
    void addToWorld(PxBody* b);

    void buildShape(PxCollider* c);
    void addStandalone(PxCollider* c);
    void removeStandalone(PxCollider* c);
    void rebuildCompound(PxBody* b);
    void updateMassProps(PxBody* b);
    void refresh(btCollisionObject* obj);
    void refreshCollider(PxCollider* c);
    void releaseDead();
    // Turns this step's contact manifolds into pairs and the pairs into events.
    void gatherPairs();
    static bool pairLess(const Pair& x, const Pair& y);
    void readManifold(const btPersistentManifold& m);
    bool contactReports(const PxCollider* c0, const PxCollider* c1,
                        const btManifoldPoint& pt) const;
    void addContact(PxCollider* a, PxCollider* b, const btManifoldPoint& pt,
                    const btVector3& normal);
    void mergeRepeatedPairs();
    void emitChanges();
    void emit(PxEventKind kind, const Pair& p);
    PxSweepHit sweep(PxCollider* mover, const btVector3& from, const btVector3& motion);
    btVector3 moveFrom(PxCollider* mover, const btVector3& start, const btVector3& delta,
                       const PxMoveParams& p, float stepOffset, PxMoveResult& res,
                       bool& steppedOnSteep);
    // The steps of one try at a move, in order.
    struct MoveTry;
    void riseFirst(MoveTry& t);
    void stepUpBy(MoveTry& t, float stepOffset);
    void slideSideways(MoveTry& t);
    void comeDown(MoveTry& t);
    bool landedOnStepEdge(const MoveTry& t, const PxSweepHit& hit);
    void slideDownSteep(MoveTry& t, const PxSweepHit& hit, float left);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    btVector3 gravity_{0, -9.81f, 0};
    std::uint32_t matrix_[32];
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored_;  // sorted, lo first

    std::vector<std::unique_ptr<PxCollider>> colliders_;
    std::vector<std::unique_ptr<PxBody>> bodies_;
    std::vector<std::unique_ptr<PxJoint>> joints_;
    std::vector<std::unique_ptr<PxJoint>> spareJoints_;  // let go of, kept for the next grab
    std::vector<std::unique_ptr<PxCollider>> dead_;
    std::vector<std::unique_ptr<PxCollider>> spare_;  // released records, reused
    std::vector<std::unique_ptr<PxBody>> spareBodies_;
    std::vector<PxCollider*> scratchColliders_;
    std::vector<btCollisionObject*> parked_;
    std::unique_ptr<btEmptyShape> parkedShape_;

    std::uint64_t steps_ = 0;  // steps begun
    std::size_t pairsTested_ = 0;

    std::vector<Pair> previous_;
    std::vector<Pair> current_;
    std::vector<PxEvent> events_;

    // Query scratch.
    std::unique_ptr<btSphereShape> querySphere_;
    std::unique_ptr<btCollisionObject> queryObject_;
};

}  // namespace runtime
