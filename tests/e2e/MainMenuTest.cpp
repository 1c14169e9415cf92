// The menu end to end on a real store file: a new game from the menu through the opening
// into the game scene; the next launch continues at the saved checkpoint; Quit keeps what
// the settings panel changed; the movement source each input profile gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Run.h"

using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

struct TempStore {
    std::string dir = "/tmp/sidelane-menu-XXXXXX";
    std::string path;
    TempStore() {
        if (mkdtemp(dir.data())) path = dir + "/prefs.sqlite3";
    }
    ~TempStore() { std::filesystem::remove_all(dir); }
};

// A run whose states go to standard output as JSON lines (--dump-at), one state each.
std::vector<nlohmann::json> runStates(std::vector<std::string> args, int& status,
                                      std::string& err) {
    args.push_back("--dump");
    args.push_back("-");
    auto r = runGame(args, false);
    status = r.status;
    err = r.err;
    std::vector<nlohmann::json> states;
    for (std::size_t from = 0, to; (to = r.out.find('\n', from)) != std::string::npos;
         from = to + 1)
        if (r.out[from] == '{')
            states.push_back(nlohmann::json::parse(r.out.substr(from, to - from)));
    return states;
}

void expectAt(const nlohmann::json& dump, float x, float y, float z) {
    const auto& p = dumpObject(dump, "Player")["position"];
    ASSERT_TRUE(p.is_array()) << "no player in the dump";
    EXPECT_NEAR(p[0].get<float>(), x, 1e-3);
    EXPECT_NEAR(p[1].get<float>(), y, 1e-3);
    EXPECT_NEAR(p[2].get<float>(), z, 1e-3);
}

TEST(MainMenu, NewGameThenContinueOnTheSameStore) {
    TempStore store;
    ASSERT_FALSE(store.path.empty());

    // A first launch: no Continue; New Game, the opening skipped with Space, the game scene
    // at the menu's start position.
    int status = -1;
    std::string err;
    auto states = runStates({"--headless", "--frames", "200", "--prefs", store.path, "--input",
                             testFile("e2e/menu/new_game.json"), "--dump-at", "2,70,170"},
                            status, err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0]["scene"]["index"], 0);
    EXPECT_EQ(dumpObject(states[0], "Menu/Continue")["active"], false);
    EXPECT_EQ(states[1]["scene"]["index"], 1);  // the opening, before Space
    EXPECT_EQ(states[2]["scene"]["index"], 2);
    EXPECT_EQ(states[3]["scene"]["index"], 2);
    expectAt(states[3], 0, -0.1f, 0);
    EXPECT_EQ(states[3]["prefs"]["continue"]["value"], 1);

    // The game saved at checkpoint 2 (seeded as its save slot writes it); the next launch
    // shows Continue and lands there.
    auto next = runStates(
        {"--headless", "--frames", "120", "--prefs", store.path, "--pref", "playerX=float:0",
         "--pref", "playerY=float:-0.1", "--pref", "playerZ=float:22", "--pref",
         "checkpointIndex=int:2", "--input", testFile("e2e/menu/continue.json"), "--dump-at", "2"},
        status, err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0]["scene"]["index"], 0);
    EXPECT_EQ(dumpObject(next[0], "Menu/Continue")["active"], true);
    const nlohmann::json& last = next[1];
    EXPECT_EQ(last["scene"]["index"], 2);
    expectAt(last, 0, -0.1f, 22);
    EXPECT_EQ(dumpComponent(dumpObject(last, "SaveSystem"),
                            "saveAndLoad")["fields"]["currentCheckpointIndex"],
              2);
}

TEST(MainMenu, TheOpeningPlaysOutBehindTheLoadingScreenIntoTheGameScene) {
    int status = -1;
    std::string err;
    auto states = runStates({"--headless", "--scene", "1", "--frames", "1260", "--prefs",
                             ":memory:", "--dump-at", "1,300,1200,1201"},
                            status, err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(dumpObject(states[0], "LoadingScreen")["active"], false);
    EXPECT_EQ(dumpComponent(dumpObject(states[1], "caption"), "Text")["fields"]["text"],
              "Tonight two friends slip past the fence.");
    // The last frame of the opening shows the loading screen; the next is the game scene.
    EXPECT_EQ(states[2]["scene"]["index"], 1);
    EXPECT_EQ(dumpObject(states[2], "LoadingScreen")["active"], true);
    EXPECT_EQ(states[3]["scene"]["index"], 2);
}

TEST(MainMenu, QuitEndsTheRunAndTheStoreKeepsTheNewVolume) {
    TempStore store;
    ASSERT_FALSE(store.path.empty());
    auto quit = runGame({"--headless", "--frames", "600", "--prefs", store.path, "--input",
                         testFile("e2e/menu/volume_then_quit.json")});
    ASSERT_EQ(quit.status, 0) << quit.err;
    EXPECT_LT(quit.dump["frame"].get<int>(), 20);  // ended by Quit, not by --frames
    EXPECT_EQ(dumpObject(quit.dump, "Settings")["active"], false);  // closed again

    auto next = runGame({"--headless", "--frames", "2", "--prefs", store.path});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.dump["prefs"]["mainVol"]["value"], 10.0);
}

TEST(MainMenu, InputProfileChoosesWhereMovementComesFrom) {
    struct Case {
        std::vector<std::string> args;
        bool autoDetect, useMobile;
        bool keysWalk;
    };
    const Case cases[] = {
        {{}, true, true, false},  // headless: the scene's values (touch, as on a phone)
        {{"--input-profile", "touch"}, true, true, false},
        {{"--input-profile", "desktop"}, false, false, true},
        // --set has the last word over the profile.
        {{"--input-profile", "desktop", "--set", "MobileInputAdapter.autoDetectMobile=true"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless",
                                         "--scene",
                                         "2",
                                         "--set",
                                         "ChapterUI.displayDuration=0",
                                         "--frames",
                                         "90",
                                         "--prefs",
                                         ":memory:",
                                         "--input",
                                         testFile("e2e/menu/walk_right.json")};
        std::string name;
        for (const auto& a : c.args) {
            args.push_back(a);
            name += a + " ";
        }
        SCOPED_TRACE(name);
        auto r = runGame(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto& player = dumpObject(r.dump, "Player");
        const auto& f = dumpComponent(player, "MobileInputAdapter")["fields"];
        EXPECT_EQ(f["autoDetectMobile"], c.autoDetect);
        EXPECT_EQ(f["useMobileInput"], c.useMobile);
        const float z = player["position"][2].get<float>();
        if (c.keysWalk)
            EXPECT_GT(z, 2.0f);
        else
            EXPECT_NEAR(z, 0.0f, 1e-3);
    }
}

TEST(MainMenu, InputProfileRefusesOtherValues) {
    auto r = runGame({"--headless", "--input-profile", "gamepad", "--frames", "1"}, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--input-profile expects touch or desktop, got \"gamepad\""),
              std::string::npos)
        << r.err;
}

}  // namespace
