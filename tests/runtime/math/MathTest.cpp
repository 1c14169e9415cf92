/*
 * Checks the vector, quaternion, scalar and smoothing functions of the platform math library, then
 * name hashing and interning. Expected values are worked out by hand or by a second route, such as
 * building a rotation from single-axis turns. The helpers expectVec and expectAngle compare with a
 * tolerance, the latter on the circle. Rotations are mostly compared by what they do to a
 * direction or with ==, since different angles, or a quaternion and its negative, can stand for
 * the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Math.h"
#include "platform/Name.h"

using platform::Quat;
using platform::Vec2;
using platform::Vec3;
namespace math = platform::math;

namespace {

// The tolerance is absolute and applies to each component, so large coordinates need a wider one
// passed in. Failures point at this helper, which is why looping tests add a SCOPED_TRACE.
void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Angles compared on the circle, so 359.99999 and 0 agree.
void expectAngle(float actual, float expected, float tol = 1e-3f) {
    // Plain subtraction would see almost 360 degrees between 359.99999 and 0. The raw angles go
    // into the message because the wrapped difference alone does not show what was compared.
    EXPECT_NEAR(math::deltaAngle(actual, expected), 0.0f, tol) << actual << " vs " << expected;
}

}  // namespace

// A vector of length 1e-5 or less has no usable direction and becomes zero, so callers never
// divide by a tiny length. Otherwise the length is divided out: (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8).
TEST(Vector, NormalizeGivesUnitOrZeroAtTheThreshold) {
    struct Case {
        Vec3 v;
        Vec3 expected;
    };
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -2, 0}, {0, -1, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}},    // exactly the threshold: no direction
        {{0, 0, 1.1e-5f}, {0, 0, 1}},  // just above it
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        expectVec(c.v.normalized(), c.expected);
    }
    EXPECT_TRUE(Vec2(1e-5f, 0).normalized() == Vec2::zero());
    EXPECT_NEAR(Vec2(0, 5).normalized().y, 1.0f, 1e-6f);
}

TEST(Vector, AngleProjectAndMoveTowards) {
    EXPECT_NEAR(Vec3::angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::angle({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-4f);
    EXPECT_NEAR(Vec3::angle({1, 1, 0}, {3, 3, 0}), 0.0f, 1e-2f);
    // A zero vector has no direction; the angle is defined as 0 rather than NaN.
    EXPECT_EQ(Vec3::angle({0, 0, 0}, {1, 0, 0}), 0.0f);

    // The axis need not be unit length: the dot product 6 over the squared length 4 is 1.5, and
    // 1.5 times (0, 2, 0) is (0, 3, 0).
    expectVec(Vec3::project({2, 3, 4}, {0, 2, 0}), {0, 3, 0});
    expectVec(Vec3::project({2, 3, 4}, {0, 0, 0}), {0, 0, 0});
    // Takes away the part along the normal, here (0, 3, 0), and keeps the rest.
    expectVec(Vec3::projectOnPlane({2, 3, 4}, {0, 1, 0}), {2, 0, 4});

    expectVec(Vec3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    expectVec(Vec3::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});  // no overshoot
    expectVec(Vec3::lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0});    // clamped
    expectVec(Vec3::lerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5f), {15, 0, 0});
}

// In a quaternion product the right-hand factor acts first, so the composed value rolls about
// forward, then pitches about right, then yaws about up. The arguments of euler come in another
// order: pitch, yaw, roll.
TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    const float angles[][3] = {{30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {-35, 200, 95}};
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a[0] << "," << a[1] << "," << a[2]);
        Quat composed = Quat::angleAxis(a[1], Vec3::up()) * Quat::angleAxis(a[0], Vec3::right()) *
                        Quat::angleAxis(a[2], Vec3::forward());
        Quat q = Quat::euler(a[0], a[1], a[2]);
        EXPECT_NEAR(Quat::dot(q, q), 1.0f, 1e-6f);
        // Two directions at right angles are enough to fix a rotation, and comparing them avoids
        // the sign question of comparing quaternion components.
        expectVec(q * Vec3::forward(), composed * Vec3::forward());
        expectVec(q * Vec3::up(), composed * Vec3::up());
    }
}

// Reading back gives angles from 0 up to but not including 360, so -10 comes back as 350 and 735
// as 15. The triple may differ from the one put in, which is why the rotations themselves are
// compared at the end.
TEST(Quaternion, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 270, 0}, {45, 270, 0}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{80, 179, 359}, {80, 179, 359}},
        {{300, 90, 10}, {300, 90, 10}},
        // Past 90 degrees of pitch the same rotation reads back the other way round.
        {{100, 0, 0}, {80, 180, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 e = Quat::euler(c.in).eulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            // Needed besides expectAngle, which works on the circle and would accept -10 for 350
            // or 360 for 0.
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        expectAngle(e.x, c.out.x);
        expectAngle(e.y, c.out.y);
        expectAngle(e.z, c.out.z);
        EXPECT_TRUE(Quat::euler(e) == Quat::euler(c.in));
    }
}

// At 90 degrees of pitch, yaw and roll turn about the same line, so many pairs describe one
// rotation. Only the rotation can be compared here, not the separate angles.
TEST(Quaternion, StraightUpPitchStillReadsBackTheSameRotation) {
    for (float yaw : {0.0f, 30.0f, 200.0f}) {
        for (float pitch : {90.0f, -90.0f}) {
            Quat q = Quat::euler(pitch, yaw, 25);
            Vec3 e = q.eulerAngles();
            EXPECT_TRUE(Quat::euler(e) == q) << pitch << " " << yaw;
        }
    }
}

TEST(Quaternion, YawTurnsForwardToSinCos) {
    for (float t : {0.0f, 30.0f, 90.0f, 135.0f, 180.0f, 270.0f, 359.0f}) {
        SCOPED_TRACE(t);
        Quat q = Quat::euler(0, t, 0);
        const float r = t * platform::kDeg2Rad;
        // Forward is +z, so yaw 0 gives (0, 0, 1) and yaw 90 gives (1, 0, 0).
        expectVec(q * Vec3::forward(), {std::sin(r), 0, std::cos(r)});
        expectAngle(q.yaw(), t);
    }
    // The other axes: positive pitch turns forward downwards, positive roll turns right up.
    expectVec(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    expectVec(Quat::euler(0, 0, 90) * Vec3::right(), {0, 1, 0});
}

TEST(Quaternion, LookRotationPointsForwardWithUpKept) {
    // The directions are not unit length on purpose: only where they point should matter.
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -3}, {1, 1, 1}, {-2, 0.5f, 0.1f}};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        Quat q = Quat::lookRotation(d);
        expectVec(q * Vec3::forward(), d.normalized());
        // No roll: the rotated right axis stays horizontal, up stays on the upper side.
        EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vec3::up()).y, 0.0f);
    }
    // Yaw convention matches the look direction.
    expectAngle(Quat::lookRotation({1, 0, 0}).yaw(), 90);
    expectAngle(Quat::lookRotation({0, 0, -1}).yaw(), 180);
    // A custom up: forward along +z with up along +x rolls by -90 degrees.
    expectVec(Quat::lookRotation({0, 0, 1}, {1, 0, 0}) * Vec3::up(), {1, 0, 0});
    // Degenerate inputs.
    EXPECT_TRUE(Quat::lookRotation({0, 0, 0}) == Quat::identity());
    // Looking along the up axis leaves the roll undefined, so just the forward direction is
    // checked.
    expectVec(Quat::lookRotation({0, 2, 0}) * Vec3::forward(), {0, 1, 0});
    expectVec(Quat::lookRotation({0, -1, 0}) * Vec3::forward(), {0, -1, 0});
}

// The blend factor is clamped to 0..1, so -1 and 2 give the ends. Between yaw 10 and yaw 110 the
// turn is even: a quarter of the way is 35, halfway is 60.
TEST(Quaternion, SlerpEndsMidpointAndClamp) {
    const Quat a = Quat::euler(0, 10, 0);
    const Quat b = Quat::euler(0, 110, 0);
    EXPECT_TRUE(Quat::slerp(a, b, 0) == a);
    EXPECT_TRUE(Quat::slerp(a, b, 1) == b);
    EXPECT_TRUE(Quat::slerp(a, b, -1) == a);
    EXPECT_TRUE(Quat::slerp(a, b, 2) == b);
    expectAngle(Quat::slerp(a, b, 0.5f).yaw(), 60);
    expectAngle(Quat::slerp(a, b, 0.25f).yaw(), 35);
    // Takes the short way even when b is given with the opposite sign.
    const Quat nb(-b.x, -b.y, -b.z, -b.w);
    // The long way round would put the midpoint at 240 instead.
    expectAngle(Quat::slerp(a, nb, 0.5f).yaw(), 60);
    // Short way across 0: 350 -> 30 passes through 10.
    expectAngle(Quat::slerp(Quat::euler(0, 350, 0), Quat::euler(0, 30, 0), 0.5f).yaw(), 10);
    // By symmetry the midpoint of a straight blend is the same rotation as slerp's midpoint; at
    // other factors the two may differ.
    expectAngle(Quat::lerp(a, b, 0.5f).yaw(), 60, 1e-2f);
    // Nearly equal rotations do not divide by ~0.
    const Quat c = Quat::euler(0, 10.001f, 0);
    Quat m = Quat::slerp(a, c, 0.5f);
    EXPECT_FALSE(std::isnan(m.w));
    EXPECT_TRUE(m == a);
}

TEST(Quaternion, AngleEqualityAndRotateTowards) {
    const Quat a = Quat::euler(0, 0, 0);
    const Quat b = Quat::euler(0, 90, 0);
    EXPECT_NEAR(Quat::angle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(Quat::angle(a, a), 0.0f);
    EXPECT_TRUE(b == Quat(-b.x, -b.y, -b.z, -b.w));  // same rotation
    // The tolerance of == must stay well under a degree, or this would count as equal.
    EXPECT_FALSE(a == Quat::euler(0, 1, 0));
    EXPECT_NEAR(Quat::angle(a, Quat::rotateTowards(a, b, 30)), 30.0f, 1e-2f);
    // The step is a limit, not an amount: only 90 degrees are left, so 200 lands on the target.
    EXPECT_TRUE(Quat::rotateTowards(a, b, 200) == b);
    expectVec(b.inverse() * (b * Vec3(1, 2, 3)), {1, 2, 3});
    // A zero quaternion cannot be scaled to unit length, so it falls back to no rotation.
    EXPECT_TRUE(Quat(0, 0, 0, 0).normalized() == Quat::identity());
}

TEST(Scalar, AngleHelpers) {
    struct Case {
        float current, target, delta;
    };
    // Differences lie above -180 and up to 180, with the half turn positive: -90 to 90 reads 180.
    // From 0 to -190 the short way is up by 170.
    const Case cases[] = {
        {0, 90, 90},   {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {720, 45, 45}, {-90, 90, 180}, {0, -190, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "->" << c.target);
        EXPECT_NEAR(math::deltaAngle(c.current, c.target), c.delta, 1e-4f);
    }
    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(math::lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(math::repeat(-1, 360), 359.0f, 1e-4f);
    EXPECT_NEAR(math::repeat(725, 360), 5.0f, 1e-4f);
    // A zero length would mean dividing by zero; the answer is 0.
    EXPECT_EQ(math::repeat(5, 0), 0.0f);
    // The value runs up to the length and back: 3 with length 2 is one past the top, so 1. The
    // pattern repeats after 4, so 5 gives 1 as well.
    EXPECT_NEAR(math::pingPong(3, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(math::pingPong(5, 2), 1.0f, 1e-6f);
    // Equal ends leave no range to divide by, so the answer is 0.
    EXPECT_EQ(math::inverseLerp(2, 2, 5), 0.0f);
    EXPECT_NEAR(math::inverseLerp(2, 4, 3), 0.5f, 1e-6f);
    EXPECT_EQ(math::moveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(math::moveTowards(9, 10, 3), 10.0f);
    // The step is a size without sign; the direction comes from the target.
    EXPECT_EQ(math::moveTowards(0, -10, 3), -3.0f);
    // 1.0f + 1e-7f rounds to the very next float above 1.
    EXPECT_TRUE(math::approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(math::approximately(1.0f, 1.001f));
}

// The first row by hand: the stiffness is 2 / 1.0 = 2, and times dt that is 0.2, giving a decay of
// about 0.819. The start is 10 below the target, so the new value is 10 - 12 * 0.819, or about
// 0.173.
TEST(SmoothDamp, MatchesHandComputedSteps) {
    // Values worked out with the spring formula in double precision.
    struct Case {
        float current, target, velocity, smoothTime, dt;
        // The velocity is passed by reference: it goes in as the old speed and comes back as the
        // new one, so it is checked as a second result.
        float out, outVelocity;
    };
    const Case cases[] = {
        {0, 10, 0, 1.0f, 0.1f, 0.17263406f, 3.2757886f},
        {0, 10, 50, 0.3f, 0.1f, 4.0159574f, 31.344985f},
        {5, -5, 0, 0.2f, 0.05f, 4.0943539f, -30.314513f},
        {0, 10, 500, 0.3f, 0.1f, 10.0f, 0.0f},  // would overshoot to 27.1: lands on target
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "->" << c.target << " v" << c.velocity);
        float v = c.velocity;
        EXPECT_NEAR(math::smoothDamp(c.current, c.target, v, c.smoothTime, c.dt), c.out, 1e-4f);
        EXPECT_NEAR(v, c.outVelocity, 1e-3f);
    }
}

// Runs five seconds of 60 Hz frames with a smooth time of 0.3, on a number and on a vector side by
// side.
TEST(SmoothDamp, ConvergesWithoutOvershoot) {
    for (float target : {10.0f, -3.0f}) {
        float x = 0, v = 0;
        Vec3 p{0, 0, 0}, pv{0, 0, 0};
        const Vec3 goal{target, 2 * target, 0};
        for (int i = 0; i < 300; ++i) {
            // The velocity must be kept between calls; a fresh one on each step would restart the
            // motion.
            x = math::smoothDamp(x, target, v, 0.3f, 1.0f / 60);
            p = math::smoothDamp(p, goal, pv, 0.3f, 1.0f / 60);
            // Which side counts as overshoot depends on the sign of the target.
            if (target > 0)
                ASSERT_LE(x, target);
            else
                ASSERT_GE(x, target);
            // Still on the start side of the goal: the way left points the way we came.
            ASSERT_GE(Vec3::dot(goal - p, goal), -1e-4f);
        }
        EXPECT_NEAR(x, target, 1e-3f);
        expectVec(p, goal, 1e-3f);
    }
}

TEST(SmoothDamp, ZeroTimeStepKeepsStateFinite) {
    // A paused clock (time scale 0) gives dt = 0; at rest on the target this must not
    // turn the velocity into NaN.
    float v = 0;
    EXPECT_EQ(math::smoothDamp(5, 5, v, 0.3f, 0), 5.0f);
    EXPECT_EQ(v, 0.0f);
    // Moving while paused: the position holds and the speed is kept, so the motion can go on when
    // time runs again.
    v = 2;
    EXPECT_EQ(math::smoothDamp(1, 5, v, 0.3f, 0), 1.0f);
    EXPECT_EQ(v, 2.0f);
    Vec3 pv{0, 0, 0};
    expectVec(math::smoothDamp(Vec3(1, 1, 1), Vec3(1, 1, 1), pv, 0.3f, 0), {1, 1, 1});
    EXPECT_FALSE(std::isnan(pv.x));
}

TEST(SmoothDamp, AngleTakesTheShortWay) {
    float v = 0, a = 350;
    // The target is taken as the nearest equal angle, 350 + 20 = 370, and the value is not
    // wrapped, so it settles at 370 and not at 10.
    for (int i = 0; i < 400; ++i) a = math::smoothDampAngle(a, 10, v, 0.2f, 1.0f / 60);
    // Went up through 360 (20 degrees), not down through 180 (340 degrees).
    EXPECT_NEAR(a, 370.0f, 1e-2f);
}

// The numbers are fixed so that any change to the hash shows up here. Empty text gives the
// starting value of FNV-1a, since no byte has been mixed in.
TEST(Hash, Fnv1aStableValues) {
    struct Case {
        const char* text;
        std::uint32_t hash;
    };
    constexpr Case cases[] = {
        {"", 2166136261u},
        {"a", 3826002220u},
        {"foobar", 3214735720u},
        {"Speed", 174817312u},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::hashName(c.text), c.hash) << c.text;
    // Checked by the compiler: if hashName stops being usable in constant expressions, the build
    // breaks.
    static_assert(platform::hashName("a") == 3826002220u, "folds at compile time");
}

// An interned name has to own its text. The source string is overwritten and then destroyed before
// the name is read again.
TEST(Name, InternedEqualsLiteralAndOutlivesItsSource) {
    platform::Name interned;
    {
        std::string temp = "isGrounded";
        interned = platform::Name::intern(temp);
        temp.assign("overwritten");
    }
    EXPECT_TRUE(interned == platform::Name("isGrounded"));
    EXPECT_EQ(interned.text(), "isGrounded");
    EXPECT_EQ(interned.hash(), platform::hashName("isGrounded"));
    // The same text interns to the same storage.
    EXPECT_EQ(platform::Name::intern(std::string("isGrounded")).text().data(),
              interned.text().data());
    // Many more interned names do not move the earlier ones (short and long texts alike).
    const char* before = interned.text().data();
    platform::Name longName = platform::Name::intern(std::string(100, 'x'));
    // Makes the intern table grow. Short strings usually keep their characters inside the string
    // object, so storage that moved its strings on growth would change the pointer taken above.
    for (int i = 0; i < 5000; ++i) platform::Name::intern("n" + std::to_string(i));
    EXPECT_EQ(interned.text().data(), before);
    EXPECT_EQ(interned.text(), "isGrounded");
    EXPECT_EQ(longName.text(), std::string(100, 'x'));
    EXPECT_TRUE(platform::Name::intern("") == platform::Name(""));
    EXPECT_FALSE(platform::Name::intern("a") == platform::Name("b"));
}
