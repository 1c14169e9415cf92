// "The bots" on the game scene, headless: the player walks into the fight from just before
// it; the robot hunts; blood set to 0 kills with one explosion, the next robot comes and
// hunts, the third kill ends the fight and the lane is free; the level won with its own
// weapons, the wrench and the gun; stepping into a robot, its drill kills, the player
// respawns once and a dormant robot waits; the fight's camera volume changes the live camera.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
using testing_support::dumpComponent;
using testing_support::dumpObject;

// Continued a few metres before the fight; the robots are the first, second and third copy.
const std::string kFirst = "TheBots/Robot/RobotBody";
const std::string kSecond = "Robot/RobotBody";
const std::string kThird = "Robot/RobotBody#2";
const std::string kFourth = "Robot/RobotBody#3";
constexpr float kSpawnZ = 254.5f;

GameLines playFight(const std::string& script, int frames, const std::string& dumpAt,
                    float from = 240.0f) {
    return playGameScene(
        {testing_support::testFile("e2e/bots/" + script), frames, {"--dump-at", dumpAt}, from});
}

float zOf(const json& state, const std::string& path) {
    return dumpObject(state, path)["position"][2].get<float>();
}
const json& robot(const json& state, const std::string& path) {
    return dumpComponent(dumpObject(state, path), "robotController")["fields"];
}
int killCount(const json& state) {
    for (const json& o : state["objects"])
        for (const json& c : o["components"])
            if (c["type"] == "GameManager") return c["fields"]["robotKillCount"].get<int>();
    return -1;
}
// Plays of the explosion clip (the player's "dead" sound uses it too: count only while the
// player lives).
int explosions(const json& state) {
    const auto& a = state["audio"];
    return static_cast<int>(std::count_if(a.begin(), a.end(), [](const json& e) {
        return e["clip"] == "explosion" && e["kind"] == "play";
    }));
}
bool dead(const json& state) {
    return dumpComponent(dumpObject(state, "Player"), "Life")["fields"]["dead"].get<bool>();
}

TEST(Bots, ThreeRobotsOneAfterAnotherThenTheLaneIsFree) {
    auto r = playFight("three_kills.json", 760, "140,152,230,245,320,335,760");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 7u);
    const json &hunt = r.states[0], &kill1 = r.states[1], &hunt2 = r.states[2],
               &kill2 = r.states[3], &hunt3 = r.states[4], &kill3 = r.states[5], &end = r.states[6];

    EXPECT_TRUE(robot(hunt, kFirst)["startRobot"].get<bool>());
    EXPECT_LT(zOf(hunt, kFirst), kSpawnZ - 1.0f) << "woken by the entrance, it comes";
    EXPECT_EQ(explosions(hunt), 0);

    struct Kill {
        const char* what;
        const json& at;
        const json& later;
        const std::string& dies;
        const std::string& next;
        int count;
    };
    const Kill kills[] = {{"first", kill1, hunt2, kFirst, kSecond, 1},
                          {"second", kill2, hunt3, kSecond, kThird, 2}};
    int n = 0;
    for (const Kill& k : kills) {
        ++n;
        EXPECT_TRUE(robot(k.at, k.dies)["isDead"].get<bool>()) << k.what;
        EXPECT_EQ(explosions(k.at), n) << k.what << ": one explosion a kill";
        EXPECT_EQ(killCount(k.at), k.count) << k.what;
        ASSERT_FALSE(dumpObject(k.at, k.next).is_null()) << k.what;
        EXPECT_NEAR(zOf(k.at, k.next), kSpawnZ, 0.3f) << k.what << ": the next at the spawn";
        EXPECT_FALSE(dumpObject(k.later, k.dies)["activeInHierarchy"].get<bool>()) << k.what;
        EXPECT_TRUE(robot(k.later, k.next)["startRobot"].get<bool>()) << k.what;
        EXPECT_LT(zOf(k.later, k.next), kSpawnZ - 1.0f) << k.what << ": it hunts at once";
    }

    EXPECT_TRUE(robot(kill3, kThird)["isDead"].get<bool>());
    EXPECT_EQ(explosions(kill3), 3);
    EXPECT_EQ(killCount(kill3), 2);
    EXPECT_TRUE(dumpObject(end, kFourth).is_null()) << "the third kill spawns nothing";
    EXPECT_TRUE(dumpObject(end, "Robot#3").is_null());

    // Nothing left to stop the player walking on into the next level.
    EXPECT_FALSE(dead(end));
    EXPECT_GT(zOf(end, "Player"), 256.5f);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << r.run.err;
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// The whole level by its own weapons: from its start through the pickup ("weapon" stored),
// Tab to the wrench, Tab to the gun, then a shot every tenth of a second from where the
// player stops: each robot takes its ten bullets on the way in and explodes, the next one
// comes at once, the third kill ends the fight, and the player walks on out of the level.
TEST(Bots, TheGunWinsTheFightFromThePickupOn) {
    auto r = playFight("gun_fight.json", 900, "176,186,500", 236.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    const json &wrenchOut = r.states[0], &gunOut = r.states[1], &won = r.states[2],
               &end = r.states[3];
    auto swap = [](const json& s) {
        return dumpComponent(dumpObject(s, "Player"), "weaponSwap")["fields"];
    };
    EXPECT_EQ(wrenchOut["prefs"]["weapon"]["value"], 1) << wrenchOut["prefs"];
    EXPECT_TRUE(swap(wrenchOut)["isWernchActive"].get<bool>());
    EXPECT_FALSE(swap(wrenchOut)["isGunActive"].get<bool>());
    EXPECT_TRUE(swap(gunOut)["isGunActive"].get<bool>());
    // Three robots made (the level's and two spawned), each dead of the bullets alone.
    for (const std::string& path : {kFirst, kSecond, kThird}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(robot(won, path)["isDead"].get<bool>());
        EXPECT_LE(robot(won, path)["blood"].get<float>(), 0.0f);
    }
    EXPECT_TRUE(dumpObject(won, kFourth).is_null()) << "no fourth robot";
    EXPECT_EQ(killCount(won), 2);
    EXPECT_EQ(explosions(won), 3);
    EXPECT_FALSE(dead(won));
    EXPECT_FALSE(dead(end));
    EXPECT_GT(zOf(end, "Player"), 256.5f) << "walked on out of the level";
    EXPECT_EQ(logCount(r.run, "Lost a life"), 0);
}

// The wrench: the player stops, Tab brings it out, and a blow every quarter of a second
// strikes the robot that stops at arm's length to swing its drill (which does not reach a
// player who stands his ground); ten blows, one explosion, and the next robot comes.
TEST(Bots, TenWrenchBlowsBringTheFirstRobotDown) {
    auto r = playFight("wrench_fight.json", 800, "190,800", 236.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    const json &armed = r.states[0], &end = r.states[1];
    const json& swap = dumpComponent(dumpObject(armed, "Player"), "weaponSwap")["fields"];
    EXPECT_TRUE(swap["isWernchActive"].get<bool>());
    EXPECT_TRUE(robot(end, kFirst)["isDead"].get<bool>());
    EXPECT_FLOAT_EQ(robot(end, kFirst)["blood"].get<float>(), 0.0f) << "ten blows of ten";
    EXPECT_EQ(killCount(end), 1);
    EXPECT_EQ(explosions(end), 1);
    EXPECT_TRUE(robot(end, kSecond)["startRobot"].get<bool>()) << "the next one hunts";
    EXPECT_FALSE(dead(end));
    EXPECT_EQ(logCount(r.run, "Lost a life"), 0);
}

// The player walks into the robot that stopped to swing: within 2 m its drill kills.
TEST(Bots, TheDrillKillsThePlayerWhoRespawnsOnceAndADormantRobotWaits) {
    auto r = playFight("drill_kill.json", 700, "300,420,550,700");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    const json &killed = r.states[0], &back = r.states[1], &waits = r.states[2],
               &woken = r.states[3];
    EXPECT_TRUE(dead(killed));
    EXPECT_LT(robot(killed, kFirst)["dist_bet_player"].get<float>(), 3.0f);

    EXPECT_FALSE(dead(back));
    EXPECT_NEAR(zOf(back, "Player"), 239.0f, 0.3f) << "at the level's respawn point";
    EXPECT_EQ(killCount(back), 0);
    EXPECT_TRUE(dumpObject(back, kFirst).is_null()) << "the robot that killed is gone";
    ASSERT_FALSE(dumpObject(back, kSecond).is_null());
    EXPECT_FALSE(robot(back, kSecond)["startRobot"].get<bool>());
    EXPECT_NEAR(zOf(waits, kSecond), kSpawnZ, 0.05f) << "it waits at the spawn point";
    EXPECT_EQ(logCount(r.run, "respawn called"), 1) << r.run.err;
    EXPECT_FALSE(robot(waits, kSecond)["isDead"].get<bool>());

    EXPECT_TRUE(robot(woken, kSecond)["startRobot"].get<bool>()) << "the entrance wakes it";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// The rig's virtual camera the main camera stands on (its blend done), or "".
std::string liveCamera(const json& state) {
    const std::string rig = "CamerasChapter1/StateDrivenCamera/";
    const json& main = dumpObject(state, "Main Camera");
    for (const char* cam : {"WideCam", "MidCam", "CloseCam", "RightCam", "RoomWideCam"}) {
        const json& at = dumpObject(state, rig + cam);
        if (at.is_null() || main.is_null()) continue;
        float d = 0;
        for (int i = 0; i < 3; ++i)
            d = std::max(
                d, std::abs(at["position"][i].get<float>() - main["position"][i].get<float>()));
        if (d < 1e-3f) return cam;
    }
    return "";
}

TEST(Bots, TheFightIsSeenWiderFromItsEntrance) {
    auto r = playFight("drill_kill.json", 160, "40,160");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_LT(zOf(r.states[0], "Player"), 242.0f);
    EXPECT_EQ(liveCamera(r.states[0]), "WideCam");
    EXPECT_GT(zOf(r.states[1], "Player"), 243.0f);
    EXPECT_EQ(liveCamera(r.states[1]), "MidCam");
}

}  // namespace
