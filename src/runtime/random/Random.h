// The game's random numbers: one seeded generator behind platform::Random, so a run with
// the same seed (--seed) and the same input draws the same numbers on every machine. The
// generator is our own (PCG32) and so are the range reductions: standard-library
// distributions differ between library vendors.
#pragma once

#include <cstdint>

namespace runtime {

// PCG32 (XSH-RR output over a 64-bit LCG): small, fast, and well studied.
class Pcg32 {
  public:
    static constexpr std::uint64_t kDefaultStream = 54;

    explicit Pcg32(std::uint64_t seed = 0, std::uint64_t stream = kDefaultStream) {
        reseed(seed, stream);
    }
    void reseed(std::uint64_t seed, std::uint64_t stream = kDefaultStream);

    std::uint32_t next();
    // Inclusive of both ends; ends given the wrong way round are swapped. Unbiased.
    int range(int a, int b);
    // Uniform in [a, b] (either order); both ends can be drawn.
    float range(float a, float b);
    // Uniform in [0, 1], both ends included.
    float value();

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

struct GameRandom {
    // Restarts the game generator's sequence; seed 0 is the default.
    static void seed(std::uint64_t seed);
    static Pcg32& generator();
};

}  // namespace runtime
