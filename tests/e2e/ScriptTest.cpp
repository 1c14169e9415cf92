// Scripted input end to end: a script's key and call events reach the game in the frames
// they name, and the dump shows the outcome.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Run.h"

using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

// A box walking along z at 1 unit/s whose player input turns it round on space.
std::string writeScene() {
    const nlohmann::json scene = {
        {"version", 1},
        {"name", "Scripted walk"},
        {"objects",
         {{{"id", "box"},
           {"name", "Box"},
           {"transform", {{"position", {0, 1, 0}}}},
           {"components",
            {{{"type", "Mover"}, {"fields", {{"velocity", {0, 0, 1}}}}},
             {{"type", "PlayerInput"},
              {"fields",
               {{"actions", testFile("e2e/input/reverse.json")},
                {"forwards",
                 {{{"action", "Reverse"}, {"phase", "performed"}, {"op", "reverse"}}}}}}}}}}}}};
    char dir[] = "/tmp/sidelane-e2e-XXXXXX";
    const std::string path = std::string(mkdtemp(dir) ? dir : "/tmp") + "/scripted.json";
    std::ofstream(path) << scene.dump(1);
    return path;
}

TEST(ScriptedInput, KeysAndCallsArriveInTheirFramesAndShowInTheDump) {
    auto r = runGame({"--headless", "--scene", writeScene(), "--input",
                      testFile("e2e/scripts/reverse_then_stop.json"), "--frames", "60", "--prefs",
                      ":memory:"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& box = dumpObject(r.dump, "Box");
    ASSERT_FALSE(box.is_null()) << r.dump.dump(1);
    // Frames 0-9 forward, 10-29 back (space went down in frame 10), stopped from frame 30.
    EXPECT_NEAR(box["position"][2].get<double>(), (10.0 - 20.0) / 60.0, 1e-4);
    const auto& mover = dumpComponent(box, "Mover");
    EXPECT_EQ(mover["fields"]["velocity"][2], -1.0);
    EXPECT_EQ(mover["fields"]["moving"], false);
    // A call to an object that is not there is a warning, not the end of the run.
    EXPECT_NE(r.err.find("Nobody"), std::string::npos) << r.err;
}

TEST(ScriptedInput, UnreadableScriptEndsTheRunWithStatusTwo) {
    char dir[] = "/tmp/sidelane-e2e-XXXXXX";
    const std::string path = std::string(mkdtemp(dir) ? dir : "/tmp") + "/bad.json";
    std::ofstream(path)
        << R"({"version": 1, "events": [{"frame": 1, "key": "nokey", "down": true}]})";
    auto r = runGame({"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--input", path,
                      "--frames", "5", "--prefs", ":memory:"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/events/0/key"), std::string::npos) << r.err;
}

}  // namespace
