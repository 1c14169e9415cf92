/*
 * Checks the random generator behind the game in two forms: Pcg32 objects used directly, and the
 * shared generator that GameRandom::seed resets and platform::Random draws from. Seeds are fixed,
 * so the statistical checks give the same result on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/Engine.h"
#include "runtime/random/Random.h"

using runtime::Pcg32;

// Pins the exact output: a change in how the state advances or is mixed shows up as a wrong
// number, not just as a different sequence.
TEST(Random, MatchesThePcg32ReferenceSequence) {
    // First outputs of the reference generator seeded with 42 on stream 54.
    Pcg32 g(42, 54);
    const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                      0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t e : expected) EXPECT_EQ(g.next(), e);
}

TEST(Random, SameSeedSameSequenceAcrossTheGameGenerator) {
    // Mixes the three kinds of draw, 150 numbers in all, so the sequence matches only if each kind
    // uses up the generator in the same way both times.
    auto draw = [](std::uint64_t seed) {
        runtime::GameRandom::seed(seed);
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(static_cast<float>(platform::Random::range(1, 9)));
            v.push_back(platform::Random::range(-2.0f, 3.0f));
            v.push_back(platform::Random::value());
        }
        return v;
    };
    EXPECT_EQ(draw(0), draw(0));
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(0), draw(7));
    // Reseeding mid-run restarts the sequence.
    runtime::GameRandom::seed(0);
    const int first = platform::Random::range(0, 1000000);
    // Moves the generator on, so the next check passes only if seeding really restarts it.
    platform::Random::value();
    runtime::GameRandom::seed(0);
    EXPECT_EQ(platform::Random::range(0, 1000000), first);
}

TEST(Random, IntRangeIsInclusiveAndEven) {
    Pcg32 g(1);
    int counts[9] = {};
    const int draws = 90000;
    for (int i = 0; i < draws; ++i) {
        int r = g.range(1, 9);
        ASSERT_GE(r, 1);
        // The two asserts also guard the array index below.
        ASSERT_LE(r, 9);
        ++counts[r - 1];
    }
    // Both ends come up, and every value about a ninth of the time.
    for (int c : counts) EXPECT_NEAR(c, draws / 9, draws / 9 / 20);
}

TEST(Random, IntRangeEdgeCases) {
    Pcg32 g(3);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(g.range(5, 5), 5);
        int r = g.range(9, 1);  // reversed ends are swapped
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 9);
        int n = g.range(-3, -2);
        sawLo |= n == -3;
        sawHi |= n == -2;
    }
    EXPECT_TRUE(sawLo && sawHi);
    // The full int range and its extremes do not overflow.
    bool negative = false, positive = false;
    // The full range holds 2^32 values, one more than 32 bits can count. A hundred draws all on
    // one side of zero would be practically impossible.
    for (int i = 0; i < 100; ++i) {
        int r = g.range(INT_MIN, INT_MAX);
        negative |= r < 0;
        positive |= r > 0;
        int top = g.range(INT_MAX - 1, INT_MAX);
        ASSERT_GE(top, INT_MAX - 1);
        int bottom = g.range(INT_MIN, INT_MIN + 1);
        ASSERT_LE(bottom, INT_MIN + 1);
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatDrawsStayInTheClosedRange) {
    Pcg32 g(11);
    // Starting the lowest at 1 and the highest at 0 lets the first draw replace both, or match
    // them.
    float lo = 1, hi = 0;
    double sum = 0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        float v = g.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
        float r = g.range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
        float w = g.range(3.0f, -1.0f);  // either order
        ASSERT_GE(w, -1.0f);
        ASSERT_LE(w, 3.0f);
        // The span of 6.8e38 is about twice the largest float, so it cannot be held as one float.
        float huge = g.range(-3.4e38f, 3.4e38f);  // b - a would overflow
        ASSERT_GE(huge, -3.4e38f);
        ASSERT_LE(huge, 3.4e38f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    EXPECT_EQ(g.range(2.0f, 2.0f), 2.0f);
}
