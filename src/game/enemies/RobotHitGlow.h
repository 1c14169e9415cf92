// The flash of a robot's body when a bullet hits it: the body's colour turns to the glow
// colour and comes back 0.1 s after each hit.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"

namespace game {

class RobotHitGlow : public platform::Behaviour {
    SL_TYPE(RobotHitGlow)
  public:
    platform::Rgba glowMat{1, 0.2f, 0.2f, 1};
    // The renderer's own colour, taken on the first frame.
    platform::Rgba orig_mat;

    void Glow();
};

}  // namespace game
