// The crate ray on the player: sees the crate ahead and decides, every frame, whether the
// player is walking a held crate forward (the push pose).
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class pushdetector : public platform::Behaviour {
    SL_TYPE(pushdetector)
  public:
    // Origin and direction of the crate ray.
    platform::Ref<platform::Transform> rayOrigin;
    // The single live detector.
    static platform::Ref<pushdetector> inst;
    // Last result of the crate ray; the crate lock reads it.
    platform::RaycastHit boxhit;
    // Pushing counts only while the crate's centre is closer than this to the ray origin.
    float distThreshole{};
    // Body of the crate last seen; empty when what the ray sees is not a crate.
    platform::Ref<platform::RigidBody> cachedRb;
    platform::Ref<platform::GameObject> lastHitObject;

    static constexpr float kRayLength = 3.0f;

    void onCreate() override;
    void onFrame() override;

  private:
    bool reportedMissing_ = false;
};

}  // namespace game
