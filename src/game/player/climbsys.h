// The player's climbing system: two short rays ahead tell whether a ledge is within reach,
// and the climb action starts a climb onto it.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class climbsys : public platform::Behaviour {
    SL_TYPE(climbsys)
  public:
    // The single live climbing system.
    static platform::Ref<climbsys> inst;

    // Origins and directions of the upper and lower ledge rays.
    platform::Ref<platform::GameObject> ray1;
    platform::Ref<platform::GameObject> ray2;
    platform::Ref<platform::GameObject> posRay;  // kept for scene data
    platform::LayerMask groundLayer;
    // A ledge is ahead: the lower ray hits and the upper one does not.
    bool ledgeDetected = false;
    // A ledge is ahead and close enough to climb.
    bool climable = false;
    platform::RaycastHit posHit;  // kept for scene data

    // How far the ledge rays reach, and how close the lower ray's hit must be to climb.
    static constexpr float kRayLength = 1.0f;
    static constexpr float kClimbReach = 0.3f;

    void onCreate() override;
    void onPhysicsStep() override;

    // The climb action: starts a climb when a ledge is within reach and no crate is held.
    void climb();

  private:
    bool warnedNoRays_ = false;
};

}  // namespace game
