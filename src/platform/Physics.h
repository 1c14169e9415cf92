// Physics the game calls: colliders, rigid bodies, the fixed joint, the capsule character
// mover, ray casts and the collision matrix. The classes are concrete; the engine keeps its
// own records for them, named by handles. Every scene-settable value is a registered field, read by
// the engine at each physics step, so a field written at run time takes effect at the next step.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

class RigidBody;

// Names the engine's record behind a physics component: a slot in the engine's table and the
// generation the slot had when the record was made (as a Ref does for objects). Empty while
// the component is out of the simulation.
struct PhysicsHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, TriangleMesh, ConvexHull };

// A collider's shape in world units (the object's scale already applied), centred on the
// collider's pose. The engine builds its collision shape from it.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule
    float height = 2.0f;                 // capsule, end to end
    int axis = 1;                        // capsule: 0 x, 1 y, 2 z
    std::vector<Vec3> vertices;          // meshes
    std::vector<int> indices;            // triangle mesh: three per triangle
};

// Base of every collider. Enabled and active, it takes part in the simulation; its layer is
// its object's. It belongs to the nearest enabled rigid body on its object or a parent, if
// any, and is static otherwise.
class Collider : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = "Collider";
    bool isTrigger = false;

    RigidBody* attachedRigidBody() const;
    Bounds bounds() const;
    int layer() const { return gameObject().layer(); }

    // Engine-facing: the engine's record of this collider while it takes part in the
    // simulation, and what the engine builds and rebuilds its shape from.
    PhysicsHandle physicsHandle() const { return handle_; }
    void setPhysicsHandle(PhysicsHandle h) { handle_ = h; }
    // Shape in world units for the given object scale, and its centre in local space.
    virtual void describeShape(ShapeDesc& out, Vec3 scale) const = 0;
    virtual Vec3 localCenter() const { return Vec3::zero(); }
    // Whether the registered shape fields changed since the shape was last built.
    virtual bool shapeFieldsChanged() const = 0;
    virtual void rememberShapeFields() = 0;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    PhysicsHandle handle_;
};

class BoxCollider : public Collider {
    SL_TYPE(BoxCollider)
  public:
    Vec3 center{};
    Vec3 size{1, 1, 1};

  protected:
    void describeShape(ShapeDesc& out, Vec3 scale) const override;
    Vec3 localCenter() const override { return center; }
    bool shapeFieldsChanged() const override {
        return !(built_[0] == center) || !(built_[1] == size);
    }
    void rememberShapeFields() override { built_[0] = center, built_[1] = size; }

  private:
    Vec3 built_[2];
};

class SphereCollider : public Collider {
    SL_TYPE(SphereCollider)
  public:
    Vec3 center{};
    float radius = 0.5f;

  protected:
    void describeShape(ShapeDesc& out, Vec3 scale) const override;
    Vec3 localCenter() const override { return center; }
    bool shapeFieldsChanged() const override {
        return !(builtCenter_ == center) || builtRadius_ != radius;
    }
    void rememberShapeFields() override { builtCenter_ = center, builtRadius_ = radius; }

  private:
    Vec3 builtCenter_;
    float builtRadius_ = 0;
};

class CapsuleCollider : public Collider {
    SL_TYPE(CapsuleCollider)
  public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, along `direction`
    int direction = 1;    // 0 x, 1 y, 2 z

  protected:
    void describeShape(ShapeDesc& out, Vec3 scale) const override;
    Vec3 localCenter() const override { return center; }
    bool shapeFieldsChanged() const override {
        return !(builtCenter_ == center) || builtRadius_ != radius || builtHeight_ != height ||
               builtDirection_ != direction;
    }
    void rememberShapeFields() override {
        builtCenter_ = center, builtRadius_ = radius, builtHeight_ = height,
        builtDirection_ = direction;
    }

  private:
    Vec3 builtCenter_;
    float builtRadius_ = 0, builtHeight_ = 0;
    int builtDirection_ = 0;
};

// A simple mesh: "box" (a cube of `size`), "plane" (a flat square of size.x by size.z facing
// +y) or "triangles" (`vertices` in local space and `triangles`, three indices each).
// Convex meshes collide as their hull; a mesh on a rigid body always does.
class MeshCollider : public Collider {
    SL_TYPE(MeshCollider)
  public:
    std::string mesh = "box";
    Vec3 size{1, 1, 1};
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool convex = false;

  protected:
    void describeShape(ShapeDesc& out, Vec3 scale) const override;
    bool shapeFieldsChanged() const override;
    void rememberShapeFields() override;

  private:
    std::string builtMesh_;
    Vec3 builtSize_;
    std::vector<Vec3> builtVertices_;
    std::vector<int> builtTriangles_;
    bool builtConvex_ = false;
};

enum class ForceMode : int { Force, Acceleration, Impulse, VelocityChange };

// Axis freezes of a rigid body, combined in `RigidBody::constraints`.
enum RigidBodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1,
    kFreezePositionY = 2,
    kFreezePositionZ = 4,
    kFreezeRotationX = 8,
    kFreezeRotationY = 16,
    kFreezeRotationZ = 32,
    kFreezePosition = 7,
    kFreezeRotation = 56,
    kFreezeAll = 63,
};

// A simulated body. Dynamic bodies move under forces and write their pose to the transform
// after each step; kinematic ones follow their transform (or movePosition) and push what
// they meet. Its colliders are those on its object and below that have no nearer body.
class RigidBody : public Behaviour {
    SL_TYPE(RigidBody)
  public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kFreezeNone;  // RigidBodyConstraints bits

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 w);
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Kinematic bodies travel there during the next step; dynamic ones are placed there.
    void movePosition(Vec3 p);
    void moveRotation(Quat q);
    Vec3 position() const;
    Quat rotation() const;
    void sleep();
    void wakeUp();
    bool isSleeping() const;

    // Engine-facing: requests gathered between steps, which the physics step takes and
    // clears. `velocity` and `angularVelocity` also keep what the body had when it left the
    // simulation, read back while it is out.
    struct Requests {
        Vec3 force{}, accel{}, impulse{}, deltaV{};
        Vec3 torque{}, angAccel{}, angImpulse{}, deltaW{};
        Vec3 velocity{}, angularVelocity{};
        bool setVelocity = false, setAngular = false;
        bool hasMovePos = false, hasMoveRot = false;
        Vec3 movePos{};
        Quat moveRot{};
    };
    Requests& requests() { return requests_; }
    // Engine-facing: the engine's body record while the body takes part in the simulation.
    PhysicsHandle physicsHandle() const { return handle_; }
    void setPhysicsHandle(PhysicsHandle h) { handle_ = h; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    PhysicsHandle handle_;
    Requests requests_;
};

// Holds `connectedBody` rigidly to the rigid body on its own object, in the pose the two had
// when connected. Clearing the reference lets go.
class FixedJoint : public Behaviour {
    SL_TYPE(FixedJoint)
  public:
    Ref<RigidBody> connectedBody;

    // Engine-facing: the engine's joint record while the two bodies are held together.
    PhysicsHandle physicsHandle() const { return handle_; }
    void setPhysicsHandle(PhysicsHandle h) { handle_ = h; }
    // Engine-facing: true the first time only, so a joint that holds nothing warns once.
    bool warnOnce() { return !std::exchange(warned_, true); }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    PhysicsHandle handle_;
    bool warned_ = false;
};

enum CollisionFlags : unsigned {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4
};

// An upright capsule moved only by move(): it sweeps, slides along what it meets, climbs
// steps up to `stepOffset` and slopes up to `slopeLimit`, and reports ground contact. It
// blocks rigid bodies and other movers, and sets off triggers. While enabled it also falls
// by its own `gravity` (none by default: vertical motion comes from root motion or the
// game) and takes the animator's root motion. Disabled, it neither moves nor blocks.
class CharacterMover : public Collider, public RootMotionTarget {
    SL_TYPE(CharacterMover)
  public:
    float height = 2.0f;
    float radius = 0.5f;
    Vec3 center{};
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.02f;
    Vec3 gravity{};

    // Moves by a world displacement; returns CollisionFlags bits.
    unsigned move(Vec3 delta);
    bool isGrounded() const { return state_.grounded; }
    unsigned collisionFlags() const { return state_.flags; }
    // Velocity of the last move (of this physics step's moves, inside a step).
    Vec3 velocity() const { return state_.velocity; }

    bool acceptsRootMotion() const override { return isActiveAndEnabled(); }
    void applyRootMotion(Vec3 worldDelta, Quat deltaRotation) override;

    // Engine-facing: what the engine keeps of this mover between moves.
    struct MoveState {
        bool grounded = false;
        unsigned flags = 0;
        Vec3 velocity{};
        Vec3 stepMoved{};  // moved during the current physics step
        Vec3 fallVelocity{};
        bool warnedBadMove = false;
    };
    MoveState& moveState() { return state_; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void describeShape(ShapeDesc& out, Vec3 scale) const override;
    Vec3 localCenter() const override { return center; }
    bool shapeFieldsChanged() const override {
        return builtHeight_ != height || builtRadius_ != radius || !(builtCenter_ == center);
    }
    void rememberShapeFields() override {
        builtHeight_ = height, builtRadius_ = radius, builtCenter_ = center;
    }

  private:
    MoveState state_;
    float builtHeight_ = 0, builtRadius_ = 0;
    Vec3 builtCenter_;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // away from the other collider, towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What onCollisionEnter receives: the other side of a new contact.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    RigidBody* rigidBody = nullptr;  // its body, if any
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vec3 relativeVelocity;  // this side's velocity minus the other's, before the step
    int contactCount = 0;
    ContactPoint contacts[4];
};

// A ray cast's result. A miss leaves it as default-constructed: no collider, distance 0.
struct RaycastHit {
    SL_RECORD(RaycastHit)
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Ref<Collider> collider;

    explicit operator bool() const { return bool(collider); }
    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    RigidBody* rigidBody() const { return collider ? collider->attachedRigidBody() : nullptr; }
};

struct Physics {
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer except "Ignore Raycast".
    static constexpr LayerMask kDefaultRaycastLayers = LayerMask(~(1u << kIgnoreRaycastLayer));
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Nearest non-trigger collider along the ray; maxDistance may be infinite.
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers);
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                        LayerMask mask = kDefaultRaycastLayers);
    // Every collider along the ray, nearest first; returns how many.
    static int raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out,
                          float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers);
    static bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                           float maxDistance = kInfinity, LayerMask mask = kDefaultRaycastLayers);
    // Colliders overlapping the sphere, in creation order; returns how many.
    static int overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                             LayerMask mask = LayerMask::all(), bool includeTriggers = false);

    // The two colliders stop (or resume) colliding and reporting to each other.
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    static bool isIgnoringCollision(const Collider& a, const Collider& b);
    // The collision matrix: all 32 layers collide with each other by default.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool layersCollide(int layerA, int layerB);

    static Vec3 gravity();  // (0, -9.81, 0) by default
    static void setGravity(Vec3 g);
};

}  // namespace platform
