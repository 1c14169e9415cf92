// One run across the right half of the sandbox, holding D most of the way: into the hang
// volume and over the block, a short drop, a jump to the wall's ledge and over it, the long
// drop on the far side (the fall pose and the hard landing), a running jump caught on the
// platform's edge, and standing on the platform at the end.
#include <functional>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

struct Checkpoint {
    int frame;
    const char* what;
    std::function<void(const RunResult&)> check;
};

TEST(SandboxPlaythrough, BlockWallDropAndPlatformInOneRun) {
    const Checkpoint points[] = {
        {60, "hanging at the block",
         [](const RunResult& r) {
             EXPECT_EQ(life(r)["isHanging"], true);
             EXPECT_NEAR(z(r), 13.65f, 0.01f);
         }},
        {150, "over the block and down the short drop without a fall pose",
         [](const RunResult& r) {
             EXPECT_GT(z(r), 16.0f);
             EXPECT_NEAR(y(r), -0.1f, 0.01f);
             EXPECT_EQ(animState(r), "run");
         }},
        {230, "stopped by the high wall",
         [](const RunResult& r) {
             EXPECT_NEAR(z(r), 18.68f, 0.02f);
             EXPECT_TRUE(enabled(r, "Player", "CharacterMover"));
         }},
        {260, "caught by the wall's ledge volume",
         [](const RunResult& r) {
             EXPECT_EQ(life(r)["isHanging"], true);
             EXPECT_FALSE(enabled(r, "Player", "CharacterMover"));
         }},
        {380, "on top of the wall, walking on",
         [](const RunResult& r) {
             EXPECT_NEAR(y(r), 2.0f, 0.02f);
             EXPECT_GT(z(r), 19.0f);
         }},
        {420, "falling past the wall's far side, in the fall pose",
         [](const RunResult& r) {
             EXPECT_EQ(animState(r), "fall");
             EXPECT_GT(life(r)["Jdepth"].get<float>(), 0.5f);
             EXPECT_GT(z(r), 21.0f);
         }},
        {440, "a hard landing slows the player",
         [](const RunResult& r) {
             EXPECT_EQ(animState(r), "hard landing");
             EXPECT_NEAR(y(r), -0.1f, 0.01f);
             EXPECT_LT(life(r)["playerSpeed"].get<float>(), 2.0f);
         }},
        {500, "the running jump caught below the platform's edge",
         [](const RunResult& r) {
             EXPECT_EQ(life(r)["isLedgeClimbing"], true);
             EXPECT_EQ(animState(r), "hang idle");
         }},
        {600, "standing on the platform, back on the lane",
         [](const RunResult& r) {
             EXPECT_NEAR(y(r), 1.9f, 0.02f);
             EXPECT_GT(z(r), 25.0f);
             EXPECT_LT(z(r), 28.0f);
             EXPECT_NEAR(coord(r, "Player", 0), 0.0f, 1e-3f);
             EXPECT_EQ(life(r)["isLedgeClimbing"], false);
             EXPECT_EQ(life(r)["groundedPlayer"], true);
         }},
    };
    for (const Checkpoint& p : points) {
        SCOPED_TRACE(p.what);
        auto r = play({12.6f, 0}, "block_wall_platform.json", p.frame);
        ASSERT_EQ(r.status, 0) << r.err;
        p.check(r);
    }
}

}  // namespace
