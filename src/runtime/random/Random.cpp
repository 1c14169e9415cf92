#include "runtime/random/Random.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"

namespace runtime {

void Pcg32::reseed(std::uint64_t seed, std::uint64_t stream) {
    // The reference seeding: it mixes the seed through one step on either side.
    state_ = 0;
    inc_ = (stream << 1) | 1u;
    next();
    state_ += seed;
    next();
}

std::uint32_t Pcg32::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<std::uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Pcg32::range(int a, int b) {
    if (a > b) std::swap(a, b);
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
    if (span > 0xFFFFFFFFull)  // the whole int range: every draw fits
        return static_cast<int>(static_cast<std::int64_t>(a) + next());
    const auto s = static_cast<std::uint32_t>(span);
    // Reject the low 2^32 mod s draws so that every remainder is equally likely.
    const std::uint32_t threshold = (0u - s) % s;
    for (;;) {
        const std::uint32_t r = next();
        if (r >= threshold) return static_cast<int>(static_cast<std::int64_t>(a) + r % s);
    }
}

float Pcg32::value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.0.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Pcg32::range(float a, float b) {
    const double t = value();
    // Weighted sum rather than a + (b - a) * t: exact at both ends, no overflow of b - a.
    const auto r = static_cast<float>(a * (1.0 - t) + b * t);
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

Pcg32& GameRandom::generator() {
    static Pcg32 g(0);
    return g;
}

void GameRandom::seed(std::uint64_t seed) {
    generator().reseed(seed);
}

}  // namespace runtime

namespace platform {

int Random::range(int minInclusive, int maxInclusive) {
    return runtime::GameRandom::generator().range(minInclusive, maxInclusive);
}

float Random::range(float min, float max) {
    return runtime::GameRandom::generator().range(min, max);
}

float Random::value() {
    return runtime::GameRandom::generator().value();
}

}  // namespace platform
