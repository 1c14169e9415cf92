// The game scene played headless with the gamepad alone: the left stick walks, South jumps
// and Start pauses and resumes, frame for frame as the keys do; the d-pad walks too.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// The last frame listed in dumpAt equals the frame count in each call here, so the tests expect
// exactly one state per listed frame, in that order.
GameLines playScript(const std::string& script, int frames, const std::string& dumpAt) {
    return playGameScene(
        {testing_support::testFile("e2e/level/" + script), frames, {"--dump-at", dumpAt}});
}

const json& player(const json& state) {
    return testing_support::dumpObject(state, "Player");
}

// Reads the pause screen's flag from the HUD's component, apart from timeScale, so a test can
// check that both change together.
bool paused(const json& state) {
    return testing_support::dumpComponent(testing_support::dumpObject(state, "HUD"),
                                          "GameManager")["fields"]["pauseUIActive"]
        .get<bool>();
}

TEST(GamepadPlay, WalksJumpsAndPausesAsTheKeysDo) {
    const std::string frames = "100,130,200,240,280";
    auto pad = playScript("pad_walk_jump_pause.json", 280, frames);
    auto keys = playScript("key_walk_jump_pause.json", 280, frames);
    ASSERT_EQ(pad.run.status, 0) << pad.run.err;
    ASSERT_EQ(keys.run.status, 0) << keys.run.err;
    ASSERT_EQ(pad.states.size(), 5u);
    ASSERT_EQ(keys.states.size(), 5u);
    // Positions are compared exactly, with no tolerance: a single frame's difference in when pad
    // and key input take effect would show up here.
    for (std::size_t i = 0; i < pad.states.size(); ++i) {
        EXPECT_EQ(player(pad.states[i])["position"], player(keys.states[i])["position"])
            << "frame " << pad.states[i]["frame"];
        EXPECT_EQ(pad.states[i]["timeScale"], keys.states[i]["timeScale"])
            << "frame " << pad.states[i]["frame"];
    }
    // Index i follows the frames list, so 0 is frame 100 and 4 is frame 280; axis 1 is height and
    // axis 2 runs along the lane.
    auto pos = [&](int i, int axis) {
        return player(pad.states[static_cast<std::size_t>(i)])["position"][axis].get<float>();
    };
    EXPECT_GT(pos(0, 2), 3.0f) << "walked along the lane";
    // Height is measured against the walking height at frame 100, so the check does not depend on
    // where the ground lies.
    EXPECT_GT(pos(1, 1), pos(0, 1) + 0.3f) << "in the air after South";
    EXPECT_GT(pos(2, 2), pos(1, 2) + 3.0f) << "walked on after landing";
    // Start paused, Start again resumed.
    EXPECT_EQ(pad.states[3]["timeScale"], 0.0);
    EXPECT_TRUE(paused(pad.states[3]));
    EXPECT_EQ(pad.states[4]["timeScale"], 1.0);
    EXPECT_FALSE(paused(pad.states[4]));
}

TEST(GamepadPlay, TheDpadWalksAsTheStickDoes) {
    auto dpad = playScript("dpad_walk.json", 200, "100,200");
    // The stick run ends at frame 100, before its script's jump, so only the plain walk is
    // compared.
    auto stick = playScript("pad_walk_jump_pause.json", 100, "100");
    ASSERT_EQ(dpad.run.status, 0) << dpad.run.err;
    ASSERT_EQ(dpad.states.size(), 2u);
    ASSERT_EQ(stick.states.size(), 1u);
    EXPECT_EQ(player(dpad.states[0])["position"], player(stick.states[0])["position"]);
    EXPECT_GT(player(dpad.states[1])["position"][2].get<float>(), 9.0f);
}

}  // namespace
