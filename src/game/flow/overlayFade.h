// Draws a full-screen fade: the image's opacity follows its animator's bool "fade" (true
// towards `maxAlpha`, false towards clear) over `fadeSeconds` of real time, so a fade also
// finishes while the game is paused. The image's own starting opacity is where it begins: a
// scene-start fade starts opaque and clears.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class overlayFade : public platform::Behaviour {
    SL_TYPE(overlayFade)
  public:
    float fadeSeconds = 0.5f;
    float maxAlpha = 1.0f;

    void onLateFrame() override;
};

}  // namespace game
