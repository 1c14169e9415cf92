// The jump-ledge detector on the player: an airborne player whose head comes level with the
// edge of a platform is placed under that edge and starts a ledge climb.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class JLedgeDect : public platform::Behaviour {
    SL_TYPE(JLedgeDect)
  public:
    // Length of both edge rays.
    float rayLength = 0.0f;
    // The player object that is moved.
    platform::Ref<platform::GameObject> player;
    // Origins and directions of the two edge rays: cast1 must hit the platform's side,
    // cast2 (above it) must pass over the edge.
    platform::Ref<platform::GameObject> cast1;
    platform::Ref<platform::GameObject> cast2;
    // The head's height above cast1 is how far below the edge the player is placed.
    platform::Ref<platform::GameObject> headPosition;
    platform::RaycastHit hit1;
    platform::RaycastHit hit2;
    platform::LayerMask groundLayer;
    // Where the player is placed.
    platform::Vec3 ledgePos{0.0f, 0.0f, 0.0f};

    // The edge must be this close to the detector.
    static constexpr float kReach = 1.0f;
    // How far along the lane the player is set back from the edge, by facing.
    static constexpr float kForwardSetBack = 0.1f;
    static constexpr float kBackwardSetBack = 0.2f;
    // The mover comes back this long after the player is placed.
    static constexpr float kMoverBackAfter = 0.8f;

    void onPhysicsStep() override;
    void setPlayerPos();
    void enableCont();

  private:
    bool reportedMarkers_ = false;
    bool reportedFacing_ = false;
};

}  // namespace game
