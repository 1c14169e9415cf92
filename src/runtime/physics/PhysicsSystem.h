// Keeps the Bullet scene in step with the scene's physics components: creates and removes
// their records as they are enabled and disabled, pushes transforms moved by game code into
// the simulation, advances one fixed step, writes dynamic bodies back and delivers trigger
// and collision events to the behaviours of both objects.
#pragma once

#include <atomic>
#include <cstdint>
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

// The records behind the components' physics handles: a slot per component in the
// simulation, reused once freed. Generations come from one counter shared by every table of
// every world, so a stale handle, or one from another world, finds nothing.
template <class T>
class HandleTable {
  public:
    void reserve(std::size_t n) {
        slots_.reserve(n);
        free_.reserve(n);
    }
    platform::PhysicsHandle add(const T& value) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        s.value = value;
        s.generation = nextGeneration();
        return {slot, s.generation};
    }
    T* find(platform::PhysicsHandle h) {
        if (!h || h.slot >= slots_.size() || slots_[h.slot].generation != h.generation)
            return nullptr;
        return &slots_[h.slot].value;
    }
    const T* find(platform::PhysicsHandle h) const {
        return const_cast<HandleTable*>(this)->find(h);
    }
    void remove(platform::PhysicsHandle h) {
        if (!find(h)) return;
        slots_[h.slot].generation = 0;
        free_.push_back(h.slot);
    }
    void clear() {
        slots_.clear();
        free_.clear();
    }

  private:
    struct Slot {
        T value{};
        std::uint32_t generation = 0;
    };
    static std::uint32_t nextGeneration() {
        static std::atomic<std::uint32_t> counter{0};
        std::uint32_t g = counter.fetch_add(1, std::memory_order_relaxed) + 1;
        return g ? g : counter.fetch_add(1, std::memory_order_relaxed) + 1;  // 0 is empty
    }
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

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
    // The records behind the components' handles; nullptr while out of the simulation.
    PxCollider* record(const platform::Collider& c) const;
    PxBody* record(const platform::RigidBody& rb) const;
    // Whether the object carries an enabled character mover.
    static bool hasMover(const platform::GameObject& go);

    std::size_t colliderCount() const { return colliders_.size(); }

  private:
    struct ColliderRecord {
        PxCollider* px = nullptr;
        std::uint32_t syncedVersion = 0;  // transform version last pushed to the scene
        platform::Vec3 builtScale{1, 1, 1};
    };
    struct BodyRecord {
        PxBody* px = nullptr;
        std::uint32_t syncedVersion = 0;
    };

    ColliderRecord& entry(const platform::Collider& c) {
        return *colliderRecords_.find(c.physicsHandle());
    }
    BodyRecord& entry(const platform::RigidBody& rb) {
        return *bodyRecords_.find(rb.physicsHandle());
    }
    PxJoint* jointOf(const platform::FixedJoint& j) const;
    // Rebuilds the shape when its fields or the object's scale changed; true if it did.
    bool rebuildShapeIfChanged(platform::Collider& c, ColliderRecord& r, bool moved);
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
    HandleTable<ColliderRecord> colliderRecords_;
    HandleTable<BodyRecord> bodyRecords_;
    HandleTable<PxJoint*> jointRecords_;
    std::vector<platform::Collider*> colliders_;
    std::vector<platform::RigidBody*> bodies_;
    std::vector<platform::FixedJoint*> joints_;
    std::vector<platform::CharacterMover*> movers_;
    std::vector<platform::Behaviour*> targets_;  // delivery scratch
};

}  // namespace runtime
