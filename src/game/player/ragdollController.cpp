#include "game/player/ragdollController.h"

#include "game/player/Life.h"
#include "platform/Animation.h"

using namespace platform;

namespace game {

SL_INSTANCE(ragdollController, inst)

SL_DESCRIBE(ragdollController, SL_FIELDS(playerRb, rigidbodies, colliders)
                                   SL_OPS(ActivateRagdoll, DeactivateRagdoll, SetCollidersEnabled,
                                          SetRigidbodiesKinematic))

void ragdollController::onCreate() {
    claimInstance(inst, *this);
    // The bones: every body and collider from here down, inactive ones included.
    std::vector<RigidBody*> bodies;
    gameObject().getComponentsInChildren(bodies, true);
    rigidbodies.assign(bodies.begin(), bodies.end());
    std::vector<Collider*> cols;
    gameObject().getComponentsInChildren(cols, true);
    colliders.assign(cols.begin(), cols.end());
    SetCollidersEnabled(false);
    SetRigidbodiesKinematic(true);
}

void ragdollController::onFrame() {
    if (Life::inst && Life::inst->dead) ActivateRagdoll();
}

void ragdollController::SetCollidersEnabled(bool enabled) {
    for (const Ref<Collider>& c : colliders)
        if (c) c->setEnabled(enabled);
}

void ragdollController::SetRigidbodiesKinematic(bool kinematic) {
    for (const Ref<RigidBody>& rb : rigidbodies)
        if (rb) rb->isKinematic = kinematic;
}

void ragdollController::ActivateRagdoll() {
    Life* life = Life::inst;
    if (life && life->controller) life->controller->setEnabled(false);
    if (playerRb && !active_) bodyWasKinematic_ = playerRb->isKinematic;
    active_ = true;
    if (playerRb) playerRb->isKinematic = true;
    if (life && life->animator) life->animator->setEnabled(false);
    SetCollidersEnabled(true);
    SetRigidbodiesKinematic(false);
}

void ragdollController::DeactivateRagdoll() {
    Life* life = Life::inst;
    if (life && life->controller) life->controller->setEnabled(true);
    // Handing back the body the scene gave it. Making it dynamic, as a first version did,
    // left a kinematic-made player hanging in the air after every jump once revived.
    if (playerRb && active_) playerRb->isKinematic = bodyWasKinematic_;
    active_ = false;
    if (life && life->animator) life->animator->setEnabled(true);
    SetCollidersEnabled(false);
    SetRigidbodiesKinematic(true);
}

}  // namespace game
