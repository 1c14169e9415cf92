// The camera rig's arithmetic, free of the object model so it can be checked on its own.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/CameraRig.h"
#include "platform/Math.h"

namespace runtime::camera {

// Blend weight of the incoming camera after `elapsed` of `duration` seconds.
// A blend ends within kBlendEndSlack of its time: frame times summed in floats fall a hair
// short of a whole second after 60 frames of 1/60 s.
constexpr float kBlendEndSlack = 1e-4f;

inline float blendWeight(float elapsed, float duration, platform::BlendCurve curve) {
    if (!(duration > 0) || elapsed >= duration - kBlendEndSlack) return 1;
    const float t = platform::math::clamp01(elapsed / duration);
    return curve == platform::BlendCurve::Linear ? t : t * t * (3 - 2 * t);
}

inline platform::CameraPose blendPose(const platform::CameraPose& a, const platform::CameraPose& b,
                                      float w) {
    return {platform::Vec3::lerp(a.position, b.position, w),
            platform::Quat::slerp(a.rotation, b.rotation, w),
            platform::math::lerp(a.fieldOfView, b.fieldOfView, w)};
}

// Share of the remaining distance a damped follower closes in dt: 95% in `damping` seconds,
// the same whatever the frame rate.
inline float dampFactor(float damping, float dt) {
    if (!(damping > 0)) return 1;
    return 1 - std::exp(-3.0f * dt / damping);
}

// Smooth deterministic noise in [-1, 1]: gradient noise on integer lattice points whose
// gradients come from a hash of the point and the seed.
inline float gradient(std::int64_t i, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u ^
                      static_cast<std::uint32_t>(i >> 32) ^ seed * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h) * (2.0f / 4294967295.0f) - 1.0f;
}

inline float noise1(double x, std::uint32_t seed) {
    const double fl = std::floor(x);
    const auto i = static_cast<std::int64_t>(fl);
    const float f = static_cast<float>(x - fl);
    const float a = gradient(i, seed) * f;
    const float b = gradient(i + 1, seed) * (f - 1);
    const float s = f * f * f * (f * (f * 6 - 15) + 10);
    // The raw value stays within +-0.5; doubled to fill the unit range.
    return platform::math::clamp(2 * (a + (b - a) * s), -1.0f, 1.0f);
}

struct NoiseSample {
    platform::Vec3 position{};
    platform::Vec3 rotation{};  // degrees
};

// The profile's shake at noise time `t` (seconds, already scaled by the frequency gain).
// Each axis is bounded by gain times the sum of its octaves' amplitudes.
inline NoiseSample sampleNoise(const platform::NoiseProfile& p, double t, float amplitudeGain) {
    NoiseSample s;
    std::uint32_t octave = 0;
    for (const platform::NoiseOctave& o : p.octaves) {
        const double x = t * o.frequency;
        // Each axis of each octave has its own stream, so they do not move in step.
        auto axis = [&](float amp, std::uint32_t k) {
            const std::uint32_t seed = octave * 6 + k + 1;
            return amp == 0 ? 0.0f : amp * noise1(x + seed * 17.31, seed);
        };
        s.position +=
            platform::Vec3{axis(o.position.x, 0), axis(o.position.y, 1), axis(o.position.z, 2)} *
            amplitudeGain;
        s.rotation +=
            platform::Vec3{axis(o.rotation.x, 3), axis(o.rotation.y, 4), axis(o.rotation.z, 5)} *
            amplitudeGain;
        ++octave;
    }
    return s;
}

}  // namespace runtime::camera
