// The look of the air over a stretch of the lane: the sky's colours from the horizon to the
// zenith, the distance fog and the sun (direction and colour). Each chapter places one zone
// over its levels; the desktop draws the look of the zones around the main camera, blended
// across the seams between them. Fog volumes still thicken the fog on top.
#pragma once

#include "platform/Colour.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

// What the zones around a point add up to.
struct SkyLook {
    Colour zenith, horizon, fog;
    float fogDensity = 0;
    Vec3 lightDirection{0, 1, 0};  // unit, towards the sun
    Colour light;
};

class SkyZone : public Behaviour {
    SL_TYPE(SkyZone)
  public:
    // The box the zone covers, centred on its object, along the world's axes (scaled with
    // the object, not turned with it).
    Vec3 size{60, 60, 20};
    // Metres outside the box over which the zone's share fades to nothing; 0 is a hard edge.
    float blend = 8;
    Colour zenith{0.32f, 0.5f, 0.78f, 1};
    Colour horizon{0.72f, 0.8f, 0.88f, 1};
    Colour fogColour{0.72f, 0.8f, 0.88f, 1};
    // On the fog volumes' scale: 0 is clear air, 0.3 leaves about a third of a surface's
    // own colour at 30 m.
    float fogDensity = 0;
    // Towards the sun; need not be of unit length.
    Vec3 lightDirection{0.32f, 0.85f, -0.42f};
    Colour lightColour{1, 1, 1, 1};

    // How much the zone counts at a point: 1 inside the box, falling to 0 at `blend` metres
    // outside it.
    float weightAt(Vec3 point) const;
    // The look at a point: the enabled zones on active objects, each by its weight there.
    // False (and `out` untouched) when no zone reaches the point.
    static bool lookAt(Vec3 point, SkyLook& out);
};

}  // namespace platform
