/*
 * Blends the look of the sky at a point from the box-shaped zones near it. lookAt collects the
 * zones, weighs each active one with weightAt, and sums colours, fog and light direction by those
 * weights. It then divides colours and fog by the total, so overlapping zones average instead of
 * adding up. When no zone has any weight there it returns false and leaves the output as it was.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Sky.h"

namespace platform {

SL_DESCRIBE(SkyZone, SL_FIELDS(size, blend, zenith, horizon, fogColour, fogDensity, lightDirection,
                               lightColour))

float SkyZone::weightAt(Vec3 point) const {
    // Only scale and position are read, so the box stays aligned with the world axes however its
    // object is turned.
    const Vec3 half = Vec3::scale(transform().lossyScale(), size) * 0.5f;
    const Vec3 d = point - transform().position();
    // Distance from the point to the box (0 inside it).
    const float ox = std::max(std::abs(d.x) - std::abs(half.x), 0.0f);
    const float oy = std::max(std::abs(d.y) - std::abs(half.y), 0.0f);
    const float oz = std::max(std::abs(d.z) - std::abs(half.z), 0.0f);
    const float outside = std::sqrt(ox * ox + oy * oy + oz * oz);
    if (outside <= 0) return 1;
    // No blend means a hard edge, and the division below is spared a zero.
    if (!(blend > 0)) return 0;
    // With a blend of 4, a point 1 outside weighs 0.75 and a point 4 or more outside weighs 0.
    return std::max(0.0f, 1.0f - outside / blend);
}

namespace {

void addColour(Colour& sum, const Colour& c, float w) {
    sum.r += c.r * w, sum.g += c.g * w, sum.b += c.b * w, sum.a += c.a * w;
}

}  // namespace

bool SkyZone::lookAt(Vec3 point, SkyLook& out) {
    // Kept between calls: the desktop asks once a frame and a frame allocates nothing.
    static std::vector<Component*> zones;
    zones.clear();
    findAllComponents([](Component* c) { return dynamic_cast<SkyZone*>(c) != nullptr; }, zones,
                      false);
    SkyLook sum;
    sum.zenith = sum.horizon = sum.fog = sum.light = Colour{0, 0, 0, 0};
    sum.lightDirection = {};
    float total = 0;
    for (Component* c : zones) {
        const auto* z = static_cast<const SkyZone*>(c);
        if (!z->isActiveAndEnabled()) continue;
        const float w = z->weightAt(point);
        if (!(w > 0)) continue;
        total += w;
        addColour(sum.zenith, z->zenith, w);
        addColour(sum.horizon, z->horizon, w);
        addColour(sum.fog, z->fogColour, w);
        addColour(sum.light, z->lightColour, w);
        sum.fogDensity += std::max(z->fogDensity, 0.0f) * w;
        const float len = z->lightDirection.magnitude();
        // Brought to unit length first, so a long vector pulls no harder than its zone's weight.
        if (len > 1e-6f) sum.lightDirection += z->lightDirection * (w / len);
    }
    if (!(total > 0)) return false;
    const float k = 1.0f / total;
    for (Colour* c : {&sum.zenith, &sum.horizon, &sum.fog, &sum.light})
        c->r *= k, c->g *= k, c->b *= k, c->a *= k;
    sum.fogDensity *= k;
    // Opposite suns cancel: keep the light overhead rather than pointing nowhere.
    const float len = sum.lightDirection.magnitude();
    sum.lightDirection = len > 1e-4f ? sum.lightDirection / len : Vec3{0, 1, 0};
    out = sum;
    return true;
}

}  // namespace platform
