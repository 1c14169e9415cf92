// The sandbox played headless: walking, turning, the step, jumps and crouching under the low
// ceiling, checked in the dump at the end of each run.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

constexpr float kFloor = -0.1f;  // where the player's origin rests on the floor

TEST(SandboxWalk, RightAlongTheLaneThenBackLeftFacingTheOtherWay) {
    // D held for one second from z = -1: 2.8 units a second, on the lane, facing +z.
    auto right = play({-1, 0}, "walk_and_turn.json", 65);
    ASSERT_EQ(right.status, 0) << right.err;
    EXPECT_NEAR(z(right), 1.8f, 0.06f);
    EXPECT_NEAR(coord(right, "Player", 0), 0.0f, 1e-4f);
    EXPECT_NEAR(y(right), kFloor, 0.01f);
    EXPECT_NEAR(yaw(right), 0.0f, 0.5f);
    EXPECT_EQ(life(right)["isMoving"], true);
    EXPECT_EQ(animState(right), "run");
    // "run" is asked for in every moving physics step; the loop starts once and carries on.
    EXPECT_EQ(audioCount(right, "play", "run"), 1);

    // Then A for a second: the player turns round and walks back to where it started.
    auto back = play({-1, 0}, "walk_and_turn.json", 200);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_NEAR(z(back), -1.0f, 0.1f);
    EXPECT_NEAR(yaw(back), 180.0f, 1.0f);
    EXPECT_EQ(life(back)["isIdle"], true);
    EXPECT_EQ(life(back)["isMoving"], false);
    EXPECT_EQ(animState(back), "idle");
    EXPECT_GE(audioCount(back, "stop", "run"), 1);
}

TEST(SandboxWalk, UpOntoTheStepAndDownTheOtherSide) {
    auto onStep = play({2, 0}, "walk_over_step.json", 35);
    ASSERT_EQ(onStep.status, 0) << onStep.err;
    EXPECT_GT(z(onStep), 3.0f);
    EXPECT_LT(z(onStep), 3.6f);
    EXPECT_NEAR(y(onStep), kFloor + 0.25f, 0.03f);  // the step is 0.25 high

    auto past = play({2, 0}, "walk_over_step.json", 75);
    ASSERT_EQ(past.status, 0) << past.err;
    EXPECT_GT(z(past), 4.5f);
    EXPECT_NEAR(y(past), kFloor, 0.02f);
}

TEST(SandboxJump, InPlaceGoesUpAndComesDownWhereItLeft) {
    auto top = play({-1, 0}, "jump_in_place.json", 55);  // W tapped in frames 30 to 33
    ASSERT_EQ(top.status, 0) << top.err;
    EXPECT_GT(y(top), kFloor + 0.6f);
    EXPECT_NEAR(z(top), -1.0f, 1e-3f);
    EXPECT_EQ(animState(top), "jump in place");
    EXPECT_EQ(animParam(top, "ijump"), "False");  // consumed by the clip as it starts
    EXPECT_EQ(life(top)["groundedPlayer"], false);

    auto landed = play({-1, 0}, "jump_in_place.json", 120);
    ASSERT_EQ(landed.status, 0) << landed.err;
    EXPECT_NEAR(y(landed), kFloor, 0.01f);
    EXPECT_NEAR(z(landed), -1.0f, 1e-3f);
    EXPECT_EQ(life(landed)["isIdleJumping"], false);
    EXPECT_EQ(life(landed)["groundedPlayer"], true);
    EXPECT_EQ(animState(landed), "idle");
}

TEST(SandboxJump, RunningJumpOpensTheLongJumpAndCarriesFurtherThanRunning) {
    // D held from frame 5; W tapped in frames 30 to 33 for the jump.
    auto air = play({-2.5f, 0}, "running_jump.json", 52);
    ASSERT_EQ(air.status, 0) << air.err;
    EXPECT_EQ(life(air)["isLongJump"], true);
    EXPECT_EQ(life(air)["isJumping"], true);
    EXPECT_FLOAT_EQ(life(air)["playerSpeed"].get<float>(), 4.0f);
    EXPECT_EQ(animParam(air, "mjump"), "True");
    EXPECT_GT(y(air), kFloor + 0.6f);

    auto jumped = play({-2.5f, 0}, "running_jump.json", 90);
    auto ran = play({-2.5f, 0}, "run_right.json", 90);
    ASSERT_EQ(jumped.status, 0) << jumped.err;
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NEAR(y(jumped), kFloor, 0.01f);
    EXPECT_EQ(life(jumped)["isLongJump"], false);
    EXPECT_EQ(life(jumped)["isJumping"], false);
    EXPECT_GT(z(jumped), z(ran) + 0.5f);
}

TEST(SandboxCrouch, UnderTheLowCeilingThePlayerCannotStandUp) {
    // S, then crouch-walk left under the ceiling and press S again: it stays down.
    auto under = play({-1.5f, 180}, "crouch_under_ceiling.json", 205);
    ASSERT_EQ(under.status, 0) << under.err;
    EXPECT_LT(z(under), -3.5f);
    EXPECT_EQ(life(under)["isCrounching"], true);
    EXPECT_EQ(life(under)["stillCrounching"], true);
    EXPECT_FLOAT_EQ(fields(under, "Player", "CharacterMover")["height"].get<float>(), 2.0f);

    // Back out into the open and S again: up, at full height.
    auto out = play({-1.5f, 180}, "crouch_under_ceiling.json", 420);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_GT(z(out), -3.0f);
    EXPECT_EQ(life(out)["isCrounching"], false);
    EXPECT_FLOAT_EQ(fields(out, "Player", "CharacterMover")["height"].get<float>(), 4.15f);
}

}  // namespace
