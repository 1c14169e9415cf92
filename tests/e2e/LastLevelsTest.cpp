// "The rolling trunk" and "The ledge towers" played headless on the game scene by keyboard and
// by touch, each from its chapter trigger to the next level's: the trunk waited out and
// jumped over in its pit while the convoy and the guard move behind the lane; the towers
// climbed by their hang, their ledge and their edge. A player who walks on without waiting
// for the trunk dies and comes back short of its trigger, the trunk kept in its pit.
#include <cmath>
#include <string>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fieldsOf(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
float coordOf(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}
const json& life(const json& state) {
    return fieldsOf(state, "Player", "Life");
}
bool dead(const json& state) {
    return life(state)["dead"].get<bool>();
}

// Continues a saved game standing at `z`; `touch` plays the script's touch twin (drags to
// walk, a second finger's upward swipe to jump) under the touch profile.
GameLines playLastLevel(const std::string& script, int frames, const std::string& dumpAt, float z,
                        bool touch = false) {
    GameRun run{
        testing_support::testFile("e2e/levels/" + script + (touch ? "_touch" : "") + ".json"),
        frames,
        {"--dump-at", dumpAt},
        z};
    if (touch) run.inputProfile = "touch";
    return playGameScene(run);
}

const std::string kRoller = "RollingTrunk/RT Roller";
const std::string kGuard = "RollingTrunk/RT Guard";
// The pit the trunk drops into, and the point a death here brings the player back to.
constexpr float kPitStart = 270.4f, kPitEnd = 271.4f;
constexpr float kTrunkRespawnZ = 268.15f;

void expectTrunkInItsPit(const json& state) {
    EXPECT_LT(coordOf(state, kRoller, 1), -0.3f) << "down in the pit";
    EXPECT_GT(coordOf(state, kRoller, 1), -1.0f) << "on the pit's floor, not fallen away";
    EXPECT_GT(coordOf(state, kRoller, 2), kPitStart);
    EXPECT_LT(coordOf(state, kRoller, 2), kPitEnd);
    EXPECT_LT(std::abs(coordOf(state, kRoller, 0)), 2.0f) << "inside the lane's width";
}

TEST(LastLevels, TheRollingTrunkIsWaitedOutAndJumpedOverIntoTheNextLevel) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "keyboard");
        // Walks through the convoy's trigger and past the trunk's, stops short of the pit while
        // the trunk comes down its ramp into it, then a running jump over it and up the ramp.
        auto r = playLastLevel("rolling_trunk", 600, "400,600", 256.5f, touch);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.states.size(), 2u);
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 5"), 1);

        const json& waiting = r.states[0];
        EXPECT_GT(coordOf(waiting, "Player", 2), 269.2f) << "past the trunk's trigger";
        EXPECT_LT(coordOf(waiting, "Player", 2), kPitStart);
        EXPECT_FALSE(dead(waiting));
        expectTrunkInItsPit(waiting);

        // The convoy left its motor pool along the road behind the lane; the guard walks his
        // round further back.
        EXPECT_EQ(fieldsOf(waiting, "RollingTrunk/RT CarTrigger", "carTrigger")["startCars"], true);
        int carsOnTheRoad = 0;
        for (const json& o : waiting["objects"]) {
            if (o["path"].get<std::string>().find("ArmyCar") == std::string::npos) continue;
            EXPECT_NEAR(o["position"][0].get<float>(), -3.2f, 0.3f) << "on the road";
            if (o["position"][2].get<float>() > 262.0f) ++carsOnTheRoad;
        }
        EXPECT_GE(carsOnTheRoad, 3);
        EXPECT_NEAR(coordOf(waiting, kGuard, 0), -6.4f, 0.3f) << "on his walk";
        EXPECT_GT(coordOf(waiting, kGuard, 2), 268.0f) << "walked from his start towards z 272.5";

        const json& end = r.states[1];
        EXPECT_GT(coordOf(end, "Player", 2), 276.5f);
        EXPECT_FALSE(dead(end));
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 0"), 1)
            << r.run.err;
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    }
}

TEST(LastLevels, WalkingOnIntoTheTrunksPitComesBackShortOfItsTriggerWithTheTrunkInThePit) {
    auto r = playLastLevel("rolling_trunk_walk_on", 800, "400,800", 256.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_TRUE(dead(r.states[0]));
    const json& back = r.states[1];
    EXPECT_FALSE(dead(back));
    EXPECT_EQ(logCount(r.run, "respawn called"), 1);
    EXPECT_NEAR(coordOf(back, "Player", 2), kTrunkRespawnZ, 0.05f);
    EXPECT_EQ(fieldsOf(back, "HUD", "LifeManager")["currentLives"], 2);
    // The trunk stays where it fills the hole: a sphere on the pit's flat floor drifts to
    // one side, and without the side walls it rolled off the lane and fell for ever.
    expectTrunkInItsPit(back);
}

TEST(LastLevels, TheLedgeTowersAreClimbedByTheirHangTheirLedgeAndTheirEdge) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "keyboard");
        // Walks into the first tower's hang; on its top, a jump in place at the second tower's
        // foot catches its ledge; down the far side, a running jump caught at the third
        // tower's edge, and down again into the finale.
        auto r = playLastLevel("ledge_towers", 720, "140,250,340,540,720", 316.5f, touch);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.states.size(), 5u);
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 2"), 1);

        const json& firstHang = r.states[0];
        EXPECT_EQ(life(firstHang)["isHanging"], true);
        EXPECT_NEAR(coordOf(firstHang, "Player", 2), 320.65f, 0.1f) << "at the first tower's face";

        const json& ledge = r.states[1];
        EXPECT_EQ(life(ledge)["isHanging"], true);
        EXPECT_GT(coordOf(ledge, "Player", 1), 2.0f) << "hanging from the second tower's ledge";

        const json& top = r.states[2];
        EXPECT_NEAR(coordOf(top, "Player", 1), 3.0f, 0.05f) << "standing on the second tower";
        EXPECT_EQ(life(top)["isHanging"], false);

        const json& edge = r.states[3];
        EXPECT_EQ(life(edge)["isLedgeClimbing"], true);
        EXPECT_NEAR(coordOf(edge, "Player", 2), 330.9f, 0.2f) << "caught at the third tower's edge";

        const json& end = r.states[4];
        EXPECT_GT(coordOf(end, "Player", 2), 336.5f);
        EXPECT_FALSE(dead(end));
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 3"), 1)
            << r.run.err;
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    }
}

}  // namespace
