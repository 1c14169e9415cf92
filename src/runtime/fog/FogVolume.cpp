/*
 * Finds the active, enabled fog volume of greatest density; the first wins a tie, none gives
 * nullptr.
 */
#include "platform/Fog.h"

namespace platform {

FogVolume* FogVolume::strongest() {
    FogVolume* best = nullptr;
    for (FogVolume* f : findAll<FogVolume>())
        if (f->isActiveAndEnabled() && (!best || f->densityStrength > best->densityStrength))
            best = f;
    return best;
}

SL_DESCRIBE(FogVolume, SL_FIELDS(densityStrength, colour))

}  // namespace platform
