// The sewer played headless on the game scene by keyboard: its low drain pipes stop a
// standing player and let a crouching one through, its sludge pits kill and bring the player
// back before them, and the level is crossed to the next level's trigger.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// Continued just before the level's chapter trigger (z 96).
GameLines playSewer(const std::string& script, int frames, const std::string& dumpAt) {
    return playGameScene(
        {testing_support::testFile("e2e/levels/" + script), frames, {"--dump-at", dumpAt}, 94});
}

const json& life(const json& state) {
    return testing_support::dumpComponent(testing_support::dumpObject(state, "Player"),
                                          "Life")["fields"];
}
float zOf(const json& state) {
    return testing_support::dumpObject(state, "Player")["position"][2].get<float>();
}
int lives(const json& state) {
    return testing_support::dumpComponent(testing_support::dumpObject(state, "HUD"),
                                          "LifeManager")["fields"]["currentLives"];
}

// The first pipe's roof spans z 100 to 102.5, 1.2 m up.
TEST(SewerLevel, TheLowPipeStopsAStandingPlayer) {
    auto r = playSewer("sewer_standing.json", 400, "200,400");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    for (const json& s : r.states) {
        EXPECT_LT(zOf(s), 100.3f) << s["frame"];
        EXPECT_GT(zOf(s), 99.5f) << s["frame"];
        EXPECT_EQ(life(s)["dead"], false);
    }
}

TEST(SewerLevel, CrawlingIntoTheSludgeCostsALifeAndComesBackBeforeThePipe) {
    // S crouches before the first pipe; never standing up, the player crawls on into the
    // first sludge pit (z 106 to 107).
    auto r = playSewer("sewer_sludge.json", 800, "200,520,800");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(life(r.states[0])["isCrounching"], true);
    EXPECT_GT(zOf(r.states[0]), 100.3f) << "under the pipe";
    EXPECT_EQ(life(r.states[1])["dead"], true);
    EXPECT_GT(zOf(r.states[1]), 106.0f);
    EXPECT_LT(zOf(r.states[1]), 107.0f);
    const json& back = r.states[2];
    EXPECT_EQ(life(back)["dead"], false);
    EXPECT_LT(zOf(back), 100.0f);
    EXPECT_EQ(lives(back), 2);
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1) << r.run.err;
}

TEST(SewerLevel, IsPlayedFromItsTriggerToTheBuildingSitesTrigger) {
    // Crouch (S) under the first pipe, stand (W) and jump (W) the first pit, crouch under the
    // second pipe, stand, and jump the second pit.
    auto r = playSewer("sewer.json", 900, "300,420,655,900");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 3"), 1);
    EXPECT_GT(zOf(r.states[1]), 107.0f) << "over the first pit";
    EXPECT_EQ(life(r.states[2])["isCrounching"], true);
    EXPECT_GT(zOf(r.states[2]), 109.0f) << "under the second pipe";
    const json& end = r.states[3];
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 4"), 1) << r.run.err;
    EXPECT_GT(zOf(end), 116.5f);
    EXPECT_EQ(life(end)["dead"], false);
    EXPECT_EQ(testing_support::dumpComponent(testing_support::dumpObject(end, "SaveSystem"),
                                             "saveAndLoad")["fields"]["currentCheckpointIndex"],
              6);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

}  // namespace
