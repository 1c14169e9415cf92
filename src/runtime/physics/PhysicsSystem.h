// Keeps the Bullet scene in step with the scene's physics components: creates and removes
// their records as they are enabled and disabled, pushes transforms moved by game code into
// the simulation, advances one fixed step, writes dynamic bodies back and delivers trigger
// and collision events to the behaviours of both objects.
#pragma once

#include <vector>

#include "platform/Physics.h"
#include "runtime/core/System.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

inline btVector3 toBt(platform::Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline platform::Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(platform::Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline platform::Quat toQuat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

class PhysicsSystem : public System {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The current world's physics, or nullptr outside a world.
    static PhysicsSystem* current();

    PhysicsScene& scene() { return *scene_; }

    void physicsStep(World& world, float dt) override;
    void shutdown(World& world) override;

    // Component hooks.
    void enable(platform::Collider& c);
    void disable(platform::Collider& c);
    void enable(platform::RigidBody& rb);
    void disable(platform::RigidBody& rb);
    void enable(platform::FixedJoint& j);
    void disable(platform::FixedJoint& j);
    unsigned move(platform::CharacterMover& m, platform::Vec3 delta);

    platform::RigidBody* bodyOf(const platform::Collider& c) const;
    // Whether the object carries an enabled character mover.
    static bool hasMover(const platform::GameObject& go);

    std::size_t colliderCount() const { return colliders_.size(); }

  private:
    void syncBody(platform::RigidBody& rb);
    void syncCollider(platform::Collider& c);
    void syncJoint(platform::FixedJoint& j);
    void syncMoverPose(platform::CharacterMover& m);
    void writeBack();
    void deliver();
    void deliverTo(platform::Collider& self, platform::Collider& other, const PxEvent& e,
                   bool sideA);
    btTransform colliderPose(const platform::Collider& c) const;
    platform::RigidBody* nearestBody(const platform::Collider& c) const;
    void updateMoverFlags(const platform::GameObject& go);

    std::unique_ptr<PhysicsScene> scene_;
    std::vector<platform::Collider*> colliders_;
    std::vector<platform::RigidBody*> bodies_;
    std::vector<platform::FixedJoint*> joints_;
    std::vector<platform::CharacterMover*> movers_;
    std::vector<platform::Behaviour*> targets_;  // delivery scratch
};

}  // namespace runtime
