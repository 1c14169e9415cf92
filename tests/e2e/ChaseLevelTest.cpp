// "The chase" played headless on the game scene by keyboard: through both watch zones
// crouching, the chase up the ramp and over the cliff into the next level while the fat man
// stops at the edge, walks off and is gone; an upright player shot in the open watch zone
// and a crouching one passing it; a player caught in the chase, with the fat man and his
// fence door back in place after the respawn.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SandboxSupport.h"
#include "platform/Math.h"

namespace {

using namespace sandbox;
using platform::Vec3;

// Continues a saved game standing at `z` on the lane, keyboard movement, no title-card hold.
GameLines playChase(const std::string& script, int frames, const std::string& dumpAt, float z) {
    return playGameScene(
        {testing_support::testFile("e2e/levels/" + script), frames, {"--dump-at", dumpAt}, z});
}

const std::string kFatman = "Chase/Fatman";
const std::string kDoor = "Chase/FenceDoor";

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fieldsOf(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
float coordOf(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}
float distanceTo(const json& state, const std::string& path, Vec3 p) {
    const json& at = obj(state, path)["position"];
    return (Vec3(at[0].get<float>(), at[1].get<float>(), at[2].get<float>()) - p).magnitude();
}
bool dead(const json& state) {
    return fieldsOf(state, "Player", "Life")["dead"].get<bool>();
}
int lives(const json& state) {
    return fieldsOf(state, "HUD", "LifeManager")["currentLives"].get<int>();
}

// Where the level puts him and his door, and where it brings the player back.
const Vec3 kPost{-3.2f, 0, 86.5f};
const Vec3 kDoorPos{-2.05f, 0.575f, 80.8f};
constexpr float kRespawnZ = 85.0f;

TEST(ChaseLevel, IsPlayedFromItsTriggerOverTheCliffToTheNextLevelsTrigger) {
    // S before the low frame, crouched under it and through both lit zones, S again to
    // stand, then on through the chase trigger, up the ramp and over the edge.
    auto r = playChase("chase.json", 1800, "550,770,1200,1800", 76.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 2"), 1);

    const json& crouched = r.states[0];
    EXPECT_GT(coordOf(crouched, "Player", 2), 88.5f) << "past the second zone";
    EXPECT_EQ(fieldsOf(crouched, "Player", "Life")["isCrounching"], true);
    EXPECT_EQ(fieldsOf(crouched, kFatman, "FatmanLife")["followPlayer"], false);

    const json& over = r.states[1];
    EXPECT_GT(coordOf(over, "Player", 2), 96.5f);
    EXPECT_LT(coordOf(over, "Player", 1), 0.1f) << "down on the landing";
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 3"), 1) << r.run.err;
    EXPECT_EQ(fieldsOf(over, kFatman, "FatmanLife")["playerFall"], true);
    EXPECT_EQ(fieldsOf(over, kFatman, "FatmanLife")["followPlayer"], false);
    // He ran after the player, out of his yard through the door, which he knocked aside.
    EXPECT_GT(coordOf(over, kFatman, 2), 90.0f);
    EXPECT_GT(distanceTo(over, kDoor, kDoorPos), 0.5f);

    // Six seconds at the edge, then the walk off, and gone ten seconds after it began.
    const json& walking = r.states[2];
    EXPECT_EQ(fieldsOf(walking, kFatman, "FatmanLife")["isReturning"], true);
    EXPECT_LT(coordOf(walking, kFatman, 2), coordOf(over, kFatman, 2));
    EXPECT_TRUE(obj(r.states[3], kFatman).is_null());

    EXPECT_FALSE(dead(r.states[3]));
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(ChaseLevel, IsBeatenByTouchAsWell) {
    // The scene's own touch movement: one finger drags right and stays down, its downward
    // flick crouches before the low frame; a second finger's upward flick stands the player
    // up after the open zone.
    char dir[] = "/tmp/sidelane-chase-XXXXXX";
    const std::string dump = std::string(mkdtemp(dir)) + "/dump.jsonl";
    const RunResult run =
        testing_support::runGame({"--headless",
                                  "--scene",
                                  "game.json",
                                  "--frames",
                                  "800",
                                  "--prefs",
                                  ":memory:",
                                  "--debug-logs",
                                  "--input-profile",
                                  "touch",
                                  "--input",
                                  testing_support::testFile("e2e/levels/chase_touch.json"),
                                  "--set",
                                  "ChapterUI.displayDuration=0",
                                  "--pref",
                                  "alreadyPlayed=int:1",
                                  "--pref",
                                  "playerY=float:-0.1",
                                  "--pref",
                                  "playerZ=float:76.5",
                                  "--dump-at",
                                  "540,800",
                                  "--dump",
                                  dump},
                                 false);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> states;
    std::ifstream in(dump);
    for (std::string line; std::getline(in, line);) states.push_back(json::parse(line));
    std::system(("rm -rf '" + dump.substr(0, dump.rfind('/')) + "'").c_str());
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(fieldsOf(states[0], "Player", "Life")["isCrounching"], true);
    EXPECT_GT(coordOf(states[0], "Player", 2), 88.5f);
    EXPECT_GT(coordOf(states[1], "Player", 2), 96.5f);
    EXPECT_FALSE(dead(states[1]));
    EXPECT_EQ(fieldsOf(states[1], kFatman, "FatmanLife")["playerFall"], true);
    EXPECT_EQ(logCount(run, "INFO ChapterTrigger: Triggered chapter 0, level 3"), 1) << run.err;
    EXPECT_EQ(logCount(run, "respawn called"), 0);
}

TEST(ChaseLevel, TheOpenWatchZoneShootsAnUprightPlayerAndMissesACrouchingOne) {
    struct Case {
        const char* script;
        bool seen;
    };
    for (const Case& c :
         {Case{"chase_zone_upright.json", true}, Case{"chase_zone_crouching.json", false}}) {
        // From the fat man's respawn point, 2 m before the zone, walking into it.
        auto r = playChase(c.script, 420, "60,200,420", kRespawnZ);
        ASSERT_EQ(r.run.status, 0) << c.script << r.run.err;
        ASSERT_EQ(r.states.size(), 3u) << c.script;
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
        if (!c.seen) {
            EXPECT_FALSE(dead(r.states[1])) << c.script;
            EXPECT_FALSE(dead(r.states[2])) << c.script;
            EXPECT_GT(coordOf(r.states[2], "Player", 2), 88.5f) << c.script << ": through it";
            EXPECT_EQ(logCount(r.run, "respawn called"), 0) << c.script;
            continue;
        }
        // Shot where he stands, dead a moment later, back at the respawn point 2.8 s on,
        // one life down, with the fat man still at his post.
        EXPECT_TRUE(dead(r.states[0])) << c.script;
        EXPECT_GT(coordOf(r.states[0], "Player", 2), 86.5f) << c.script << ": in the zone";
        EXPECT_TRUE(dead(r.states[1])) << c.script;
        const json& back = r.states[2];
        EXPECT_FALSE(dead(back)) << c.script;
        EXPECT_NEAR(coordOf(back, "Player", 2), kRespawnZ, 0.05f) << c.script;
        EXPECT_EQ(lives(back), 2) << c.script;
        EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1) << c.script;
        EXPECT_LT(distanceTo(back, kFatman, kPost), 0.01f) << c.script;
        EXPECT_EQ(fieldsOf(back, kFatman, "FatmanLife")["playerCaught"], false) << c.script;
    }
}

TEST(ChaseLevel, ThreeShotsInTheOpenZoneEndInOneGameOverAndAFullRestart) {
    // D held from the fat man's respawn point: each revival walks straight back into the
    // zone; D is let go while the player lies dead the third time.
    auto r = playChase("chase_zone_three_times.json", 900, "700,900", kRespawnZ);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    for (const std::string& line : gameOverLines(5)) EXPECT_EQ(logCount(r.run, line), 1) << line;
    // The restart is not followed by a late respawn of the last death.
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 3) << r.run.err;
    for (const json& s : r.states) {
        EXPECT_EQ(lives(s), 3) << "frame " << s["frame"];
        EXPECT_FALSE(dead(s)) << "frame " << s["frame"];
    }
    EXPECT_LT(distanceTo(r.states[1], kFatman, kPost), 0.01f);
}

TEST(ChaseLevel, CaughtInTheChaseThePlayerRespawnsWithTheFatManAndHisDoorBackInPlace) {
    // Through the chase trigger and then standing still at the foot of the ramp.
    auto r = playChase("chase_caught.json", 420, "150,240,285,420", 89.0f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    const json& shot = r.states[0];
    EXPECT_TRUE(dead(shot));
    EXPECT_LT(fieldsOf(shot, kFatman, "FatmanLife")["distance"].get<float>(), 4.0f);
    EXPECT_GT(coordOf(shot, kFatman, 2), 84.0f) << "out on the lane";
    EXPECT_EQ(fieldsOf(shot, "Chase/FatmanTrigger", "FatmanTrigger")["playerEntered"], false);
    EXPECT_GT(distanceTo(r.states[1], kDoor, kDoorPos), 0.5f) << "knocked aside";

    // Back at his post before the respawn, then the door and the player.
    EXPECT_LT(distanceTo(r.states[2], kFatman, kPost), 0.01f);
    EXPECT_TRUE(dead(r.states[2]));
    const json& back = r.states[3];
    EXPECT_FALSE(dead(back));
    EXPECT_NEAR(coordOf(back, "Player", 2), kRespawnZ, 0.05f);
    EXPECT_LT(distanceTo(back, kDoor, kDoorPos), 0.01f);
    EXPECT_LT(distanceTo(back, kFatman, kPost), 0.05f) << "waiting for the next chase";
    EXPECT_EQ(fieldsOf(back, kFatman, "NavigationAgent")["stoppingDistance"], 2.0f);
    EXPECT_EQ(lives(back), 2);
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

}  // namespace
