// Fixed joints between two bodies, with their records kept for reuse.
#include <algorithm>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

// Locks connected to owner at their present relative pose. The record stays owned by joints_, and
// the pointer returned is what destroyJoint looks up there.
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
    // Owner's pose seen from connected: unrotated, with owner at x = 5 and connected at x = 3, its
    // origin is x = 2. With frameA the identity, both frames coincide at the start.
    btTransform frameB =
        connected->rb->getWorldTransform().inverse() * owner->rb->getWorldTransform();
    j->build(*owner->rb, *connected->rb, frameA, frameB);
    for (int axis = 0; axis < 6; ++axis)
        j->constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    world_->addConstraint(j->constraint, true);
    // Set before refresh, because the pair filters read heldBy to keep connected off the owner's
    // colliders.
    connected->heldBy = owner->object;
    connected->rb->activate(true);
    refresh(connected->rb.get());
    joints_.push_back(std::move(j));
    return joints_.back().get();
}

void PhysicsScene::destroyJoint(PxJoint* j) {
    if (!j) return;
    // The constraint leaves the world before release() touches the record.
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

}  // namespace runtime
