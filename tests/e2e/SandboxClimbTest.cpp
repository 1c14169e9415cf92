// The sandbox played headless: climbing onto the waist-high block, the hang volume in front
// of it, the ledge volume on the high wall, and the running jump that is caught on the
// platform's edge. Each ends on top, with the mover handed back.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

struct Mantle {
    const char* name;
    Start start;
    const char* script;
    int midFrame;      // a frame while the body is carried
    int endFrame;      // a frame after the climb
    const char* flag;  // the controller flag set while carried ("" for none)
    float topY;        // where the origin rests on top
    float minZ, maxZ;  // and where along the lane
};

class SandboxMantle : public ::testing::TestWithParam<Mantle> {};

TEST_P(SandboxMantle, CarriesThePlayerOnTopAndHandsTheMoverBack) {
    const Mantle& m = GetParam();
    auto mid = play(m.start, m.script, m.midFrame);
    ASSERT_EQ(mid.status, 0) << mid.err;
    EXPECT_FALSE(enabled(mid, "Player", "CharacterMover"));  // the climb moves the body
    if (*m.flag) {
        EXPECT_EQ(life(mid)[m.flag], true) << m.flag;
    }

    auto end = play(m.start, m.script, m.endFrame);
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_NEAR(y(end), m.topY, 0.02f);
    EXPECT_GT(z(end), m.minZ);
    EXPECT_LT(z(end), m.maxZ);
    EXPECT_TRUE(enabled(end, "Player", "CharacterMover"));
    EXPECT_EQ(life(end)["groundedPlayer"], true);
    for (const char* f : {"isHanging", "isCLimbing", "isLedgeClimbing"})
        EXPECT_EQ(life(end)[f], false) << f;
    EXPECT_EQ(animParam(end, "climb"), "False");
    EXPECT_EQ(animParam(end, "hang"), "False");
}

INSTANTIATE_TEST_SUITE_P(
    Sandbox, SandboxMantle,
    ::testing::Values(
        // From the far side (no hang volume there), facing the block: W climbs it.
        Mantle{"climb_onto_block",
               {16.6f, 180},
               "climb_onto_block.json",
               75,
               150,
               "isCLimbing",
               0.9f,
               14.0f,
               15.5f},
        // Walking into the hang volume: snapped to the hang point, hangs, climbs over.
        Mantle{"hang_on_block",
               {12.6f, 0},
               "walk_into_hang.json",
               45,
               160,
               "isHanging",
               0.9f,
               14.0f,
               15.5f},
        // A jump in place at the foot of the high wall reaches its ledge volume.
        Mantle{"hang_on_ledge",
               {18.6f, 0},
               "jump_to_ledge.json",
               45,
               140,
               "isHanging",
               2.0f,
               19.0f,
               21.0f},
        // A running jump at the platform: the edge detector snaps the player below the
        // edge and the ledge climb takes it up.
        Mantle{"long_jump_to_platform",
               {22, 0},
               "long_jump_to_platform.json",
               45,
               150,
               "isLedgeClimbing",
               1.9f,
               25.0f,
               28.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SandboxHang, TheSnapPlacesThePlayerAtTheHangPointAndTheDetectorSeesTheBlock) {
    auto r = play({12.6f, 0}, "walk_into_hang.json", 30);
    ASSERT_EQ(r.status, 0) << r.err;
    // The hang point under the block's volume is (0, 0.1, 13.65).
    EXPECT_NEAR(y(r), 0.1f, 0.01f);
    EXPECT_NEAR(z(r), 13.65f, 0.01f);
    EXPECT_EQ(life(r)["isHanging"], true);
    EXPECT_EQ(life(r)["climbDetected"], true);
    EXPECT_EQ(animParam(r, "hang"), "True");
}

TEST(SandboxClimb, TheBlockIsClimbableAndABoxIsNot) {
    // Standing against the block's far face, the ledge rays offer a climb...
    auto block = play({16.6f, 180}, "climb_onto_block.json", 45);
    ASSERT_EQ(block.status, 0) << block.err;
    EXPECT_EQ(fields(block, "Player", "climbsys")["climable"], true);
    // ...and against a crate (not on the ledge rays' layer) they do not; W jumps instead.
    auto crate = play({4.2f, 0}, "climb_at_crate.json", 55);
    ASSERT_EQ(crate.status, 0) << crate.err;
    EXPECT_EQ(fields(crate, "Player", "climbsys")["climable"], false);
    EXPECT_TRUE(enabled(crate, "Player", "CharacterMover"));
    EXPECT_GT(y(crate), -0.1f + 0.3f);  // in the air
}

}  // namespace
