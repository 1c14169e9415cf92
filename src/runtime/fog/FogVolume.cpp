#include "platform/Fog.h"

namespace platform {

FogVolume* FogVolume::strongest() {
    FogVolume* best = nullptr;
    for (FogVolume* f : findAll<FogVolume>())
        if (f->isActiveAndEnabled() && (!best || f->densityStrength > best->densityStrength))
            best = f;
    return best;
}

void FogVolume::describe(TypeBuilder& t) {
    t.field("densityStrength", &FogVolume::densityStrength).field("colour", &FogVolume::colour);
}
SL_REGISTER(FogVolume)

}  // namespace platform
