// How a robot falls apart: its legs are held stiff (no collider, kinematic) while it walks,
// and at death the body drops with a shove to its right while the legs come loose.
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class robotLegRagDoll : public platform::Behaviour {
    SL_TYPE(robotLegRagDoll)
  public:
    // The leg objects, each with a box collider and a rigid body.
    std::vector<platform::Ref<platform::GameObject>> legs;

    static constexpr float kShove = 5.0f;

    void onFirstFrame() override;
    void activateRagDoll();
    void setKinematic();
};

}  // namespace game
