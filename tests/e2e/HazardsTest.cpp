// The hazards level played headless: walking into the death zone kills and respawns once,
// the roller released by the player runs it over, and the moving scenery moves on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"

using nlohmann::json;
using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

// The hazards scene with the player started at `z`.
std::string sceneWithPlayerAt(float z) {
    std::ifstream in(testFile("e2e/scenes/hazards.json"));
    std::stringstream text;
    text << in.rdbuf();
    json scene = json::parse(text.str());
    for (json& o : scene["objects"])
        if (o.contains("import")) o["transform"]["position"] = {0, -0.1, z};
    char dir[] = "/tmp/sidelane-hazards-XXXXXX";
    const std::string path = std::string(mkdtemp(dir) ? dir : "/tmp") + "/hazards.json";
    std::ofstream(path) << scene.dump(1);
    return path;
}

testing_support::RunResult play(const std::string& scene, int frames) {
    return runGame({"--headless", "--scene", scene, "--input",
                    testFile("e2e/scripts/walk_into_death_zone.json"), "--frames",
                    std::to_string(frames), "--prefs", ":memory:", "--debug-logs", "--set",
                    "MobileInputAdapter.autoDetectMobile=false", "--set",
                    "MobileInputAdapter.useMobileInput=false"});
}

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

float z(const testing_support::RunResult& r, const std::string& path) {
    return dumpObject(r.dump, path)["position"][2].get<float>();
}

TEST(Hazards, WalkingIntoTheDeathZoneKillsAndRespawnsOnceThreeSecondsLater) {
    const std::string scene = testFile("e2e/scenes/hazards.json");
    // D from frame 5: the zone at z = 4 is reached a little after a second.
    auto dying = play(scene, 150);
    ASSERT_EQ(dying.status, 0) << dying.err;
    EXPECT_EQ(dumpComponent(dumpObject(dying.dump, "Player"), "Life")["fields"]["dead"], true);
    EXPECT_GT(z(dying, "Player"), 2.5f);
    EXPECT_EQ(count(dying.err, "respawn called"), 0) << dying.err;

    auto back = play(scene, 500);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(dumpComponent(dumpObject(back.dump, "Player"), "Life")["fields"]["dead"], false);
    // D is held until frame 200, but input comes back only 3 s after the respawn.
    EXPECT_NEAR(z(back, "Player"), 0.0f, 0.05f);
    EXPECT_EQ(count(back.err, "INFO respawn called"), 1) << back.err;
    EXPECT_EQ(count(back.err, "INFO Respawning from checkpoint"), 1);
    // Revived at the respawn point, the player is not reported in the zone it died in again.
    EXPECT_EQ(count(back.err, "Respawn already in progress, ignoring duplicate call"), 0);
    EXPECT_EQ(count(back.err, "Respawn flag reset - ready for next respawn"), 1);
    EXPECT_EQ(back.err.find("ERROR"), std::string::npos) << back.err;
}

TEST(Hazards, TheReleasedRollerRunsThePlayerOverAndIsBackOnItsRampAfterTheRespawn) {
    const std::string scene = sceneWithPlayerAt(24);
    auto hit = play(scene, 180);
    ASSERT_EQ(hit.status, 0) << hit.err;
    EXPECT_GE(count(hit.err, "INFO Hit the player"), 1) << hit.err;
    EXPECT_EQ(dumpComponent(dumpObject(hit.dump, "Player"), "Life")["fields"]["dead"], true);
    EXPECT_EQ(dumpComponent(dumpObject(hit.dump, "Roller"), "RigidBody")["fields"]["isKinematic"],
              false);

    auto back = play(scene, 500);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(count(back.err, "INFO respawn called"), 1) << back.err;
    EXPECT_NEAR(z(back, "Player"), 0.0f, 0.05f);
    const json& roller = dumpObject(back.dump, "Roller");
    EXPECT_NEAR(roller["position"][1].get<float>(), 3.2f, 0.01f);
    EXPECT_NEAR(roller["position"][2].get<float>(), 34.5f, 0.01f);
    EXPECT_EQ(dumpComponent(roller, "RigidBody")["fields"]["isKinematic"], true);
    EXPECT_EQ(
        dumpComponent(dumpObject(back.dump, "RollerTrigger"), "RollerTrigger")["fields"]["rolled"],
        false);
}

TEST(Hazards, EveryHazardIsDrawnAndTheSceneryMovesWithoutThePlayer) {
    auto r = runGame({"--headless", "--scene", testFile("e2e/scenes/hazards.json"), "--seconds",
                      "8", "--prefs", ":memory:"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* path :
         {"Pit", "DeathZone", "TrapTrigger", "TrapTrigger/Spike", "StoneLauncher", "RobotEye",
          "Roller", "Tractor", "Guard", "ArmyCar"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(dumpComponent(dumpObject(r.dump, path), "MeshRenderer").is_null());
    }
    // The tractor left z = 20 for one of its points (16 and 26); the guard left its post.
    EXPECT_GT(std::abs(z(r, "Tractor") - 20.0f), 0.5f);
    EXPECT_NE(z(r, "Guard"), 50.0f);
    // Six army cars wait at the spawn point for the player to reach the convoy's trigger.
    int cars = 0;
    for (const json& o : r.dump["objects"]) cars += o["name"] == "ArmyCar";
    EXPECT_EQ(cars, 6);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

}  // namespace
