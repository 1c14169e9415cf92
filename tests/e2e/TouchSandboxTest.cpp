// The sandbox level played by touch alone, and by the mouse standing in for a finger: the
// headless game on assets/scenes/sandbox.json with the movement source switch at its
// defaults (touch movement on), a touch script from tests/e2e/touch/, and the dump read back.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "SandboxSupport.h"

namespace {

using nlohmann::json;
using sandbox::Start;
using testing_support::RunResult;

// Runs the sandbox for `frames` frames (the dump shows the state after frame frames - 1).
// The logging gate is open so the recognizer's progress messages show in the log.
RunResult playTouch(Start s, const std::string& script, int frames) {
    return testing_support::runGame({"--headless", "--scene", sandbox::sceneFrom(s), "--input",
                                     testing_support::testFile("e2e/touch/" + script), "--frames",
                                     std::to_string(frames), "--prefs",
                                     ":memory:", "--debug-logs"});
}

const json& adapter(const RunResult& r) {
    return sandbox::fields(r, "Player", "MobileInputAdapter");
}
json movement(const RunResult& r) {
    return adapter(r)["movementInput"];
}
bool lifeFlag(const RunResult& r, const std::string& name) {
    return sandbox::life(r).value(name, false);
}
float lifeFloat(const RunResult& r, const std::string& name) {
    return sandbox::life(r).value(name, NAN);
}
bool staticFlag(const RunResult& r, const std::string& name) {
    return r.dump["statics"].value("MobileInputAdapter." + name, false);
}
// The object path the player's fixed joint holds, or "" when it holds nothing.
std::string jointHolds(const RunResult& r) {
    const json& body = sandbox::fields(r, "Player", "FixedJoint")["connectedBody"];
    return body.is_object() ? body.value("ref", "") : "";
}

const json kRight = {1.0, 0.0};
const json kLeft = {-1.0, 0.0};
const json kStill = {0.0, 0.0};

// ---------------------------------------------------------------------------------------
// Dragging sideways walks; lifting the finger (or the mouse button) stops the walk.

struct DragCase {
    const char* name;
    const char* script;
    int direction;  // +1 along the lane, -1 back, 0 no movement at all
};

std::ostream& operator<<(std::ostream& o, const DragCase& c) {
    return o << c.name;
}

class TouchDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(TouchDrag, MovesWhileHeldAndStopsOnRelease) {
    const DragCase& c = GetParam();
    // The drag lands in frame 30, passes 50 pixels at about frame 43 and lifts in frame 90.
    const RunResult during = playTouch({0, 0}, c.script, 80);
    const RunResult after = playTouch({0, 0}, c.script, 100);
    const RunResult later = playTouch({0, 0}, c.script, 140);
    for (const RunResult* r : {&during, &after, &later}) ASSERT_EQ(r->status, 0) << r->err;

    if (c.direction == 0) {
        // Touch movement is on: the walking keys do nothing.
        EXPECT_EQ(movement(during), kStill);
        EXPECT_FALSE(lifeFlag(during, "isMoving"));
        EXPECT_FLOAT_EQ(sandbox::z(later), 0.0f);
        return;
    }
    const json want = c.direction > 0 ? kRight : kLeft;
    EXPECT_EQ(movement(during), want) << adapter(during).dump();
    EXPECT_TRUE(lifeFlag(during, "isMoving"));
    EXPECT_GT(sandbox::z(during) * c.direction, 0.5f);

    EXPECT_EQ(movement(after), kStill);
    EXPECT_FALSE(lifeFlag(after, "isMoving"));
    EXPECT_GT(sandbox::z(after) * c.direction, 1.0f);
    // Stopped: nothing moves the player between the two later dumps.
    EXPECT_NEAR(sandbox::z(later), sandbox::z(after), 1e-4);
    EXPECT_NEAR(sandbox::yaw(later), c.direction > 0 ? 0.0f : 180.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, TouchDrag,
                         ::testing::Values(DragCase{"FingerRight", "drag_right.json", +1},
                                           DragCase{"FingerLeft", "drag_left.json", -1},
                                           DragCase{"MouseRight", "mouse_drag_right.json", +1},
                                           DragCase{"KeyboardKeysIgnored",
                                                    "keys_with_touch_movement.json", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TouchSandbox, MouseDragWalksExactlyLikeTheSameFingerDrag) {
    const RunResult finger = playTouch({0, 0}, "drag_right.json", 140);
    const RunResult mouse = playTouch({0, 0}, "mouse_drag_right.json", 140);
    ASSERT_EQ(finger.status, 0) << finger.err;
    ASSERT_EQ(mouse.status, 0) << mouse.err;
    EXPECT_GT(sandbox::z(finger), 1.0f);
    EXPECT_FLOAT_EQ(sandbox::z(mouse), sandbox::z(finger));
}

// ---------------------------------------------------------------------------------------
// Vertical swipes: up jumps (in place, or running during a drag), down crouches, and a swipe
// too slow to count does nothing.

struct SwipeCase {
    const char* name;
    const char* script;
    int frames;
    const char* state;  // the player animator's state at that frame
    bool jumped;        // a jump was accepted in the last 0.5 s (its cool-down runs)
    bool longJump;      // the running jump's long-jump phase is open
    bool crouching;
    float minHeight;  // metres above the start (the feet at y = -0.1)
};

std::ostream& operator<<(std::ostream& o, const SwipeCase& c) {
    return o << c.name;
}

class TouchSwipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(TouchSwipe, DoesWhatTheDirectionSays) {
    const SwipeCase& c = GetParam();
    const RunResult r = playTouch({0, 0}, c.script, c.frames);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sandbox::animState(r), c.state) << sandbox::life(r).dump();
    const float coolDown = lifeFloat(r, "coolDownTimer");
    if (c.jumped) {
        EXPECT_GT(coolDown, 0.0f);
        EXPECT_LT(coolDown, 0.5f);
    } else {
        EXPECT_LE(coolDown, 0.0f);
    }
    EXPECT_EQ(lifeFlag(r, "isLongJump"), c.longJump);
    EXPECT_EQ(lifeFlag(r, "isCrounching"), c.crouching);
    EXPECT_EQ(sandbox::fields(r, "Player", "CharacterMover").value("height", 0.0f),
              c.crouching ? 2.0f : 4.15f);
    EXPECT_GE(sandbox::y(r) + 0.1f, c.minHeight);
    if (c.minHeight == 0) {
        EXPECT_NEAR(sandbox::y(r), -0.1f, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sandbox, TouchSwipe,
    ::testing::Values(
        // Released in frame 42; near the top of the jump at frame 57.
        SwipeCase{"Up", "swipe_up.json", 58, "jump in place", true, false, false, 0.5f},
        // 0.6 s is longer than a swipe may take.
        SwipeCase{"SlowUp", "slow_swipe_up.json", 80, "idle", false, false, false, 0},
        SwipeCase{"Down", "swipe_down.json", 80, "crouch", false, false, true, 0},
        // The finger walking the player turns upward in frame 60: a running jump at once.
        SwipeCase{"UpWhileDragging", "drag_then_up.json", 76, "jump", true, true, false, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Hold beside a crate: grab, push, pull, let go. By a finger and by the mouse.

struct CrateCase {
    const char* name;
    const char* script;
    bool walkAway;  // the script walks off by a fresh finger after letting go
};

std::ostream& operator<<(std::ostream& o, const CrateCase& c) {
    return o << c.name;
}

class TouchCrate : public ::testing::TestWithParam<CrateCase> {};

TEST_P(TouchCrate, HoldGrabsSmallDragsPushAndPullReleaseLetsGo) {
    const CrateCase& c = GetParam();
    const Start start{4.8f, 0};
    auto at = [&](int frames) {
        RunResult r = playTouch(start, c.script, frames);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    };
    // Walked up to the first crate (its near face at z 6.0), the finger lifted; then a finger
    // (or the button) comes down in frame 100 and rests.
    const RunResult arrived = at(100);
    EXPECT_TRUE(lifeFlag(arrived, "ispullable")) << sandbox::life(arrived).dump();
    EXPECT_FALSE(lifeFlag(arrived, "isPulling"));
    EXPECT_EQ(jointHolds(arrived), "");
    const float crateStart = sandbox::z(arrived, "Crate1");
    EXPECT_NEAR(crateStart, 6.4f, 1e-4);

    const RunResult grabbed = at(130);
    EXPECT_TRUE(lifeFlag(grabbed, "isPulling"));
    EXPECT_TRUE(lifeFlag(grabbed, "interactingWithObj"));
    EXPECT_EQ(jointHolds(grabbed), "Crate1");
    EXPECT_EQ(sandbox::animState(grabbed), "pull idle");
    EXPECT_EQ(movement(grabbed), kStill);

    // 15 pixels right from frame 130: pushed along the lane.
    const RunResult pushing = at(190);
    EXPECT_EQ(movement(pushing), kRight);
    EXPECT_TRUE(lifeFlag(pushing, "isPushing"));
    const float pushedTo = sandbox::z(pushing, "Crate1");
    EXPECT_GT(pushedTo, crateStart + 0.4f);

    // Back within 10 pixels in frame 190: the push stops, the grab holds.
    const RunResult resting = at(200);
    EXPECT_EQ(movement(resting), kStill);
    EXPECT_EQ(jointHolds(resting), "Crate1");

    // 15 pixels left from frame 200: pulled back.
    const RunResult pulling = at(260);
    EXPECT_EQ(movement(pulling), kLeft);
    EXPECT_EQ(sandbox::animState(pulling), "pulling");
    EXPECT_LT(sandbox::z(pulling, "Crate1"), pushedTo - 0.4f);
    // Holding the crate, the player keeps facing it while walking back.
    EXPECT_NEAR(sandbox::yaw(pulling), 0.0f, 1.0f);

    // Lifted in frame 280: let go.
    const RunResult released = at(290);
    EXPECT_FALSE(lifeFlag(released, "isPulling"));
    EXPECT_FALSE(lifeFlag(released, "interactingWithObj"));
    EXPECT_EQ(jointHolds(released), "");
    EXPECT_EQ(movement(released), kStill);
    // A long hold is no tap.
    EXPECT_FALSE(staticFlag(released, "interactInputThisFrame"));

    if (!c.walkAway) return;
    const RunResult away = at(380);
    EXPECT_LT(sandbox::z(away), sandbox::z(released) - 1.0f);
    EXPECT_NEAR(sandbox::z(away, "Crate1"), sandbox::z(released, "Crate1"), 1e-4);
}

// With the mouse, walking away from a crate is left out: pressing the button beside it also
// performs the keyboard map's "Pull" (left button held 0.1 s), which grabs the crate again.
INSTANTIATE_TEST_SUITE_P(Sandbox, TouchCrate,
                         ::testing::Values(CrateCase{"Finger", "crate_finger.json", true},
                                           CrateCase{"Mouse", "crate_mouse.json", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TouchSandbox, RestingSecondFingerGrabsWhenTheWalkReachesACrate) {
    // One finger walks the player towards the crate from frame 21 and stays down until frame
    // 150; a second finger rests from frame 30 and grabs once the player stands at the crate.
    // The walking finger then pushes the held crate; lifting it stops, lifting the resting
    // finger lets go.
    const Start start{4.8f, 0};
    const RunResult pushing = playTouch(start, "walk_with_resting_finger.json", 100);
    const RunResult stopped = playTouch(start, "walk_with_resting_finger.json", 159);
    const RunResult released = playTouch(start, "walk_with_resting_finger.json", 170);
    for (const RunResult* r : {&pushing, &stopped, &released}) ASSERT_EQ(r->status, 0) << r->err;

    EXPECT_EQ(jointHolds(pushing), "Crate1");
    EXPECT_TRUE(lifeFlag(pushing, "isPushing"));
    EXPECT_EQ(movement(pushing), kRight);
    EXPECT_GT(sandbox::z(pushing, "Crate1"), 6.4f + 0.3f);

    EXPECT_EQ(movement(stopped), kStill);
    EXPECT_EQ(jointHolds(stopped), "Crate1");
    EXPECT_GT(sandbox::z(stopped, "Crate1"), sandbox::z(pushing, "Crate1") + 0.3f);

    EXPECT_EQ(jointHolds(released), "");
    EXPECT_FALSE(lifeFlag(released, "isPulling"));
    EXPECT_NEAR(sandbox::z(released, "Crate1"), sandbox::z(stopped, "Crate1"), 1e-3);
}

TEST(TouchSandbox, PushingFingerLiftedWhileTheRecognizerIsOffStopsWhenItReturns) {
    // As under a title card: the recognizer is switched off in frame 160 while a finger pushes
    // the held crate, the finger lifts unseen, and the recognizer is back in frame 175. It lets
    // go of the crate and stops the push; the player must not walk on with no finger down.
    const Start start{4.8f, 0};
    const RunResult off = playTouch(start, "push_while_switched_off.json", 170);
    const RunResult back = playTouch(start, "push_while_switched_off.json", 180);
    const RunResult later = playTouch(start, "push_while_switched_off.json", 240);
    for (const RunResult* r : {&off, &back, &later}) ASSERT_EQ(r->status, 0) << r->err;

    EXPECT_EQ(jointHolds(off), "Crate1");
    EXPECT_EQ(movement(off), kRight);

    EXPECT_EQ(jointHolds(back), "");
    EXPECT_EQ(movement(back), kStill) << adapter(back).dump();
    EXPECT_FALSE(lifeFlag(later, "isMoving"));
    EXPECT_NEAR(sandbox::z(later), sandbox::z(back), 0.05f);
}

// ---------------------------------------------------------------------------------------
// Climbing by touch wherever the sandbox allows it: onto the waist-high block (z 14.0 to
// 15.5, 1.0 high) by an upward swipe facing it, or by walking into its hang volume; onto the
// ledge wall (z 19 to 21, 2.1 high) by an upward swipe under its ledge.

struct ClimbCase {
    const char* name;
    const char* script;
    Start start;
    float topY;  // the feet rest 0.1 below the origin: 0.9 on the block, 2.0 on the wall
    float minZ, maxZ;
};

std::ostream& operator<<(std::ostream& o, const ClimbCase& c) {
    return o << c.name;
}

class TouchClimb : public ::testing::TestWithParam<ClimbCase> {};

TEST_P(TouchClimb, EndsStandingOnTop) {
    const ClimbCase& c = GetParam();
    const RunResult r = playTouch(c.start, c.script, 240);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(lifeFlag(r, "groundedPlayer")) << sandbox::life(r).dump();
    EXPECT_FALSE(lifeFlag(r, "isCLimbing"));
    EXPECT_FALSE(lifeFlag(r, "isHanging"));
    EXPECT_NEAR(sandbox::y(r), c.topY, 0.02f);
    EXPECT_GT(sandbox::z(r), c.minZ);
    EXPECT_LT(sandbox::z(r), c.maxZ);
}

INSTANTIATE_TEST_SUITE_P(
    Sandbox, TouchClimb,
    ::testing::Values(
        ClimbCase{"SwipeFacingTheBlock", "climb_block.json", {17.0f, 180.0f}, 0.9f, 14.0f, 15.5f},
        ClimbCase{"WalkIntoTheHangVolume", "walk_into_hang.json", {12.0f, 0}, 0.9f, 14.0f, 15.5f},
        ClimbCase{"SwipeUnderTheLedge", "swipe_up.json", {18.4f, 0}, 2.0f, 19.0f, 21.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchSandbox, UpwardSwipeFacingTheBlockClimbsInsteadOfJumping) {
    // From behind the block, facing back along the lane.
    const Start start{17.0f, 180.0f};
    const RunResult facing = playTouch(start, "climb_block.json", 100);
    ASSERT_EQ(facing.status, 0) << facing.err;
    EXPECT_TRUE(sandbox::fields(facing, "Player", "climbsys").value("climable", false));
    EXPECT_LT(sandbox::z(facing), 16.0f);

    // The swipe is released in frame 112.
    const RunResult climbing = playTouch(start, "climb_block.json", 130);
    ASSERT_EQ(climbing.status, 0) << climbing.err;
    EXPECT_TRUE(lifeFlag(climbing, "isCLimbing"));
    EXPECT_EQ(sandbox::animState(climbing), "climb 1");
    EXPECT_LE(lifeFloat(climbing, "coolDownTimer"), 0.0f) << "the swipe jumped as well";
}

TEST(TouchSandbox, UpwardSwipeOnTopAfterAHangClimbJumps) {
    // Walked into the hang volume, carried up onto the block; a swipe up in frame 250 (the
    // player is out of any climb area by then) is a jump, not another climb.
    const RunResult r = playTouch({12.0f, 0}, "walk_into_hang.json", 275);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(lifeFlag(r, "climbDetected"));
    EXPECT_EQ(sandbox::animState(r), "jump in place");
    EXPECT_GT(lifeFloat(r, "coolDownTimer"), 0.0f);
    EXPECT_GT(sandbox::y(r), 0.9f + 0.3f);
}

// ---------------------------------------------------------------------------------------
// Taps: a single tap raises the interact flag after the two-finger window; two fingers
// tapping together raise the weapon-swap flag instead and drop both single taps.

struct TapCase {
    const char* name;
    const char* script;
    int frames;
    bool interact;
    bool weaponSwap;
};

std::ostream& operator<<(std::ostream& o, const TapCase& c) {
    return o << c.name;
}

class TouchTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(TouchTap, RaisesTheRightOneShotFlag) {
    const TapCase& c = GetParam();
    const RunResult r = playTouch({0, 0}, c.script, c.frames);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(staticFlag(r, "interactInputThisFrame"), c.interact) << r.dump["statics"].dump();
    EXPECT_EQ(staticFlag(r, "weaponSwapInputThisFrame"), c.weaponSwap);
    EXPECT_FALSE(staticFlag(r, "fireInputThisFrame"));  // no weapon is out in the sandbox
    EXPECT_EQ(sandbox::logCount(r, "TWO-FINGER TAP CONFIRMED! Triggering weapon swap."),
              c.weaponSwap ? 1 : 0);
    // A tap does not move the player.
    EXPECT_FLOAT_EQ(sandbox::z(r), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Sandbox, TouchTap,
    ::testing::Values(
        // Lifted in frame 35; still waiting for a second finger at frame 39.
        TapCase{"SingleStillPending", "tap.json", 40, false, false},
        TapCase{"Single", "tap.json", 60, true, false},
        TapCase{"TwoFingers", "two_finger_tap.json", 60, false, true},
        // 0.2 s apart: two single taps, no swap.
        TapCase{"TwoFingersTooFarApart", "two_taps_apart.json", 70, true, false},
        // The mouse is always finger 0: two quick clicks never swap.
        TapCase{"MouseDoubleClick", "mouse_double_click.json", 60, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
