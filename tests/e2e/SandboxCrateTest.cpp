// The sandbox played headless: grabbing the first crate, pushing it along the lane, pulling
// it back and letting go, with the poses, the scraping sound and the crate lock.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// push_then_pull.json: D from frame 5 (the crate is reached at about frame 37), control
// held from frame 40 (the grab performs 0.1 s later), D released at 100, A from 110 to 170,
// control released at 180.
constexpr float kCrateStart = 6.4f;

TEST(SandboxCrate, PushedAheadThenPulledBackThenLockedAgain) {
    auto pushed = play({4.2f, 0}, "push_then_pull.json", 100, {"--debug-logs"});
    ASSERT_EQ(pushed.status, 0) << pushed.err;
    EXPECT_GT(z(pushed, "Crate1"), kCrateStart + 0.3f);
    EXPECT_EQ(life(pushed)["isPulling"], true);
    EXPECT_EQ(life(pushed)["interactingWithObj"], true);
    EXPECT_EQ(life(pushed)["isPushing"], true);
    EXPECT_NEAR(life(pushed)["playerSpeed"].get<float>(), 0.5f, 0.06f);
    EXPECT_EQ(animState(pushed), "pushing");
    EXPECT_EQ(fields(pushed, "Crate1", "RigidBody")["isKinematic"], false);  // held: free to move
    EXPECT_GT(logCount(pushed, "Real Pushing"), 10);
    EXPECT_EQ(logCount(pushed, "Real Pulling"), 0);
    // The crate stays the held distance ahead of the player.
    EXPECT_NEAR(z(pushed, "Crate1") - z(pushed), 0.72f, 0.05f);

    auto pulled = play({4.2f, 0}, "push_then_pull.json", 170, {"--debug-logs"});
    ASSERT_EQ(pulled.status, 0) << pulled.err;
    EXPECT_LT(z(pulled, "Crate1"), z(pushed, "Crate1") - 0.4f);
    EXPECT_NEAR(yaw(pulled), 0.0f, 0.5f);  // a player holding a crate does not turn
    EXPECT_EQ(animState(pulled), "pulling");
    EXPECT_EQ(animParam(pulled, "pull2"), "True");
    EXPECT_EQ(life(pulled)["isPushing"], false);
    EXPECT_GT(logCount(pulled, "Real Pulling"), 10);
    // The scraping sound ("push" plays the synth clip) started with each push and pull.
    EXPECT_GE(audioCount(pulled, "play", "synth"), 2);

    auto released = play({4.2f, 0}, "push_then_pull.json", 190);
    ASSERT_EQ(released.status, 0) << released.err;
    EXPECT_EQ(life(released)["isPulling"], false);
    EXPECT_EQ(life(released)["interactingWithObj"], false);
    EXPECT_EQ(animParam(released, "pullidle"), "False");
    EXPECT_EQ(fields(released, "Crate1", "RigidBody")["isKinematic"],
              true);  // locked in front again
    EXPECT_NEAR(z(released, "Crate1"), z(pulled, "Crate1"), 0.05f);
    EXPECT_GE(audioCount(released, "stop", "synth"), 1);
}

TEST(SandboxCrate, WalkingIntoACrateWithoutGrabbingLeavesItWhereItIs) {
    auto r = play({4.2f, 0}, "run_right.json", 90);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(z(r, "Crate1"), kCrateStart, 0.01f);
    EXPECT_NEAR(z(r), kCrateStart - 0.4f - 0.32f, 0.03f);  // stopped by it
    EXPECT_EQ(life(r)["ispullable"], true);
    EXPECT_EQ(fields(r, "Crate1", "RigidBody")["isKinematic"], true);
}

}  // namespace
