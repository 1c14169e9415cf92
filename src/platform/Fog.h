// A volume of fog the desktop renders; the game thins and thickens it through its density
// strength.
#pragma once

#include "platform/Colour.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

class FogVolume : public Behaviour {
    SL_TYPE(FogVolume)
  public:
    // How much fog the volume injects; 0 is clear air. Not clamped: the game moves it a
    // frame's step past its bounds.
    float densityStrength = 0.3f;
    Colour colour{0.7f, 0.75f, 0.8f, 1};

    // The fog to draw: the enabled volume on an active object with the strongest density
    // (nullptr when there is none).
    static FogVolume* strongest();
};

}  // namespace platform
