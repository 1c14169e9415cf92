// Switches the player between the animated body and a ragdoll of physics bones. Sits on the
// root of the skeleton, whose descendants are the bones only. The ragdoll takes over while
// the player is dead; respawn hands the body back with DeactivateRagdoll().
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class ragdollController : public platform::Behaviour {
    SL_TYPE(ragdollController)
  public:
    static platform::Ref<ragdollController> inst;

    platform::Ref<platform::RigidBody> playerRb;
    std::vector<platform::Ref<platform::RigidBody>> rigidbodies;
    std::vector<platform::Ref<platform::Collider>> colliders;

    void onCreate() override;
    void onFrame() override;

    void SetCollidersEnabled(bool enabled);
    void SetRigidbodiesKinematic(bool kinematic);
    void ActivateRagdoll();
    void DeactivateRagdoll();

  private:
    // The player's body as it was before the ragdoll took over, given back by
    // DeactivateRagdoll: a body the scene made kinematic stays kinematic, so a revived
    // player's jumps come down again.
    bool active_ = false;
    bool bodyWasKinematic_ = false;
};

}  // namespace game
