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
    static constexpr float kGlowTime = 0.1f;

    platform::Rgba glowMat{1, 0.2f, 0.2f, 1};
    // The renderer's own colour, taken on the first frame.
    platform::Rgba orig_mat;

    void onFirstFrame() override;
    void Glow();

  private:
    platform::Routine resetMat();
    // The own colour was taken (a hit can come before the body's first frame).
    bool captured_ = false;
    void capture();
};

}  // namespace game
