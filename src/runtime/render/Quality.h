// What each graphics quality level means to the renderer.
#pragma once

#include <vector>

namespace runtime {

enum class Lighting : int {
    Flat = 0,     // one shade per colour, no light direction
    Diffuse = 1,  // a single directional light
    Full = 2,     // directional light, sky/ground ambient and highlights
};

struct QualityLevel {
    const char* name;
    // Fraction of the window's pixels the scene is drawn at, then stretched to fit.
    float renderScale;
    // Multisampling of the scene (0 off); used at full render scale only.
    int multisamples;
    // Distance fog from fog volumes is drawn at all.
    bool fog;
    // Share of each particle system's live particles that is drawn.
    float particleDensity;
    Lighting lighting;
    // Side of the sun's shadow map in texels (0: no shadows) and the filtered lookups each
    // lit pixel makes in it (1: the four nearest texels blended; 4: four such lookups half
    // a texel apart, a softer edge).
    int shadowMapSize;
    int shadowTaps;
};

const std::vector<QualityLevel>& qualityLevels();
const QualityLevel& currentQualityLevel();

}  // namespace runtime
