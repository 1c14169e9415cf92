// The game scene played headless through three deaths and a pause: lives 2 and 1, then the
// game-over flow and the restart one checkpoint back with full lives, with the exact log
// lines; Escape stops time and opens the pause screen, Escape again resumes.
#include <cstdio>
#include <fstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

GameLines playLines(const std::string& script, int frames, const std::string& dumpAt) {
    return playGameScene(
        {testing_support::testFile("e2e/level/" + script), frames, {"--dump-at", dumpAt}});
}

const json& comp(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(testing_support::dumpObject(state, path), type);
}

TEST(Lives, ThreeDeathsThenTheGameOverRestartsOneCheckpointBackAndEscapePauses) {
    auto r = playLines("lives_and_pause.json", 1440, "590,700,1000,1300,1410,1440");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 6u);
    auto at = [&](int i) -> const json& { return r.states[static_cast<std::size_t>(i)]; };
    auto lives = [&](int i) { return comp(at(i), "HUD", "LifeManager")["fields"]["currentLives"]; };
    auto zAt = [&](int i) {
        return testing_support::dumpObject(at(i), "Player")["position"][2].get<float>();
    };
    auto dead = [&](int i) { return comp(at(i), "Player", "Life")["fields"]["dead"]; };
    auto icons = [&](int i) {
        int n = 0;
        for (const char* icon : {"Life1", "Life2", "Life3"})
            n += testing_support::dumpObject(at(i), std::string("HUD/LifeIcons/") + icon)["active"]
                     .get<bool>();
        return n;
    };

    // Walked past checkpoints 1 and 2 before the first death.
    EXPECT_EQ(lives(0), 3);
    EXPECT_GT(zAt(0), 20.0f);
    EXPECT_EQ(comp(at(0), "SaveSystem", "saveAndLoad")["fields"]["currentCheckpointIndex"], 2);
    const float checkpoint1 = 10.0f;

    struct Expect {
        int state, lives, icons;
        float z;
    };
    for (const Expect& e :
         {Expect{1, 2, 2, 2.0f}, Expect{2, 1, 1, 2.0f}, Expect{3, 3, 3, checkpoint1}}) {
        EXPECT_EQ(lives(e.state), e.lives) << "frame " << at(e.state)["frame"];
        EXPECT_EQ(icons(e.state), e.icons) << "frame " << at(e.state)["frame"];
        EXPECT_NEAR(zAt(e.state), e.z, 1.0f) << "frame " << at(e.state)["frame"];
        EXPECT_EQ(dead(e.state), false) << "frame " << at(e.state)["frame"];
    }
    EXPECT_EQ(comp(at(3), "HUD", "LifeManager")["fields"]["isGameOverInProgress"], false);

    for (const std::string& line : gameOverLines(2)) EXPECT_EQ(logCount(r.run, line), 1) << line;
    // Lives reset on the first frame, twice by the first level's chapter trigger under the
    // player's start (a chapter refills them, once directly and once through its restart
    // point), and again by the restart.
    EXPECT_EQ(logCount(r.run, "INFO LifeManager: Lives reset to 3"), 4);

    // Paused: time stands, the pause screen and its widgets are up.
    EXPECT_EQ(at(4)["timeScale"], 0.0);
    EXPECT_EQ(comp(at(4), "HUD", "GameManager")["fields"]["pauseUIActive"], true);
    EXPECT_EQ(testing_support::dumpObject(at(4), "HUD/PauseScreen")["active"], true);
    EXPECT_EQ(testing_support::dumpObject(at(4), "HUD/PauseScreen/MainVolume")["activeInHierarchy"],
              true);
    // Resumed.
    EXPECT_EQ(at(5)["timeScale"], 1.0);
    EXPECT_EQ(testing_support::dumpObject(at(5), "HUD/PauseScreen")["active"], false);
    EXPECT_EQ(comp(at(5), "HUD", "GameManager")["fields"]["pauseUIActive"], false);
}

}  // namespace
