// The sewer played headless on the game scene by keyboard: its low drain pipes stop a
// standing player and let a crouching one through, its sludge pits kill and bring the player
// back before them, and the level is crossed to the next level's trigger.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// Continued just before the level's chapter trigger (z 96).
GameLines playSewer(const std::string& script, int frames, const std::string& dumpAt,
                    bool touch = false) {
    return playGameScene({.script = testing_support::testFile("e2e/levels/" + script),
                          .frames = frames,
                          .dump = {"--dump-at", dumpAt},
                          .continueAt = 94,
                          .inputProfile = touch ? "touch" : "desktop"});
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

TEST(SewerLevel, IsPlayedFromItsTriggerToTheBuildingSitesTriggerByKeyboardAndByTouch) {
    // Crouch under the first pipe, stand and take a running jump over the first pit, crouch
    // under the second pipe, stand, and jump the second pit. By keyboard: S, W, W; by touch:
    // a second finger swipes down and up, the walking finger turns upward for the jumps.
    struct Case {
        const char* name;
        const char* script;
        bool touch;
        int underFirst, overFirstPit, underSecond;
    };
    for (const Case& c : {Case{"keyboard", "sewer.json", false, 300, 420, 655},
                          Case{"touch", "sewer_touch.json", true, 352, 480, 707}}) {
        SCOPED_TRACE(c.name);
        auto r = playSewer(c.script, 1000,
                           std::to_string(c.underFirst) + "," + std::to_string(c.overFirstPit) +
                               "," + std::to_string(c.underSecond) + ",1000",
                           c.touch);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.states.size(), 4u);
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 3"), 1);
        EXPECT_GT(zOf(r.states[0]), 102.0f) << "through the first pipe";
        EXPECT_GT(zOf(r.states[1]), 107.0f) << "over the first pit";
        EXPECT_EQ(life(r.states[2])["isCrounching"], true);
        EXPECT_GT(zOf(r.states[2]), 109.0f) << "under the second pipe";
        const json& end = r.states[3];
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 4"), 1)
            << r.run.err;
        EXPECT_GT(zOf(end), 116.5f);
        EXPECT_EQ(life(end)["dead"], false);
        // The level's checkpoint, past the first pit, is saved on the way.
        EXPECT_EQ(
            testing_support::dumpComponent(testing_support::dumpObject(r.states[2], "SaveSystem"),
                                           "saveAndLoad")["fields"]["currentCheckpointIndex"],
            6);
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    }
}

}  // namespace
