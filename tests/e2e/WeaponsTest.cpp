// The weapons on the game scene, headless and by keyboard and mouse: walking through the
// pickup at the start of the bots level stores "weapon" = 1, Tab brings out the wrench and
// then the gun; with a stand-in robot added ahead, a shot and a wrench blow each take 10.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fieldsOf(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
int weaponIndex(const json& state) {
    return fieldsOf(state, "Player", "weaponSwap")["weaponIndex"].get<int>();
}
bool active(const json& state, const std::string& path) {
    return obj(state, path)["active"].get<bool>();
}
int bulletsInFlight(const json& state) {
    int n = 0;
    for (const json& o : state["objects"]) {
        const std::string path = o["path"];
        n += path.rfind("BulletPool/Bullet", 0) == 0 && path.find("/Sparks") == std::string::npos &&
             o["active"].get<bool>();
    }
    return n;
}

// The game scene with a robot stand-in standing on the lane at z 244.5: tagged "Robot", with
// the robot's health and hit glow and a heavy body that does not move.
std::string gameSceneWithDummyRobot() {
    std::ifstream in(testing_support::testFile("../assets/scenes/game.json"));
    std::stringstream text;
    text << in.rdbuf();
    json scene = json::parse(text.str());
    scene["objects"].push_back(json::parse(R"({
      "id": "dummyRobot", "name": "DummyRobot", "tag": "Robot",
      "transform": {"position": [0, 1, 244.5]},
      "components": [
        {"type": "BoxCollider", "fields": {"size": [1, 2, 1]}},
        {"type": "RigidBody", "fields": {"mass": 500, "useGravity": false, "constraints": 63}},
        {"type": "MeshRenderer", "fields": {"size": [1, 2, 1]}},
        {"type": "robotController"}, {"type": "RobotHitGlow"}]})"));
    char dir[] = "/tmp/sidelane-weapons-XXXXXX";
    const std::string path = std::string(mkdtemp(dir) ? dir : "/tmp") + "/game.json";
    std::ofstream(path) << scene.dump(1);
    return path;
}

TEST(Weapons, ThePickupIsStoredAndTabBringsOutTheWrenchThenTheGun) {
    // From z 235: D through the wrench holder (z 239) and the pickup (z 240.6), then Tab,
    // Tab, a click, Tab (the held frame) and nothing.
    GameRun g{testing_support::testFile("e2e/weapons/pickup_and_fire.json"),
              300,
              {"--dump-at", "9,150,210,250,265"},
              235};
    auto r = playGameScene(g);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 6u);
    const json& before = r.states[0];
    EXPECT_FALSE(before["prefs"].contains("weapon"));
    EXPECT_EQ(weaponIndex(before), 0);
    EXPECT_TRUE(active(before, "BotsWeapons/WrenchHolder/HolderWrench"));
    const json& past = r.states[1];
    EXPECT_GT(obj(past, "Player")["position"][2].get<float>(), 240.9f);
    EXPECT_EQ(past["prefs"]["weapon"]["value"], 1);
    // The pickup leaves the index at no weapon; the holder's wrench is gone to the player.
    EXPECT_EQ(weaponIndex(past), 0);
    EXPECT_FALSE(active(past, "Player/WrenchHand/Wrench"));
    EXPECT_FALSE(active(past, "BotsWeapons/WrenchHolder/HolderWrench"));
    const json& wrench = r.states[2];
    EXPECT_EQ(weaponIndex(wrench), 1);
    EXPECT_TRUE(active(wrench, "Player/WrenchHand/Wrench"));
    EXPECT_FALSE(active(wrench, "Player/Gun"));
    const json& gun = r.states[3];
    EXPECT_EQ(weaponIndex(gun), 2);
    EXPECT_FALSE(active(gun, "Player/WrenchHand/Wrench"));
    EXPECT_TRUE(active(gun, "Player/Gun"));
    EXPECT_EQ(bulletsInFlight(gun), 0);
    // The click at frame 260: one bullet out of the pool of 20, one shot sound.
    const json& shot = r.states[4];
    EXPECT_EQ(bulletsInFlight(shot), 1);
    EXPECT_EQ(fieldsOf(shot, "BulletPool", "BulletPool")["allBullets"].size(), 20u);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    int shots = 0;
    for (const json& a : r.states.back()["audio"])
        shots += a.value("kind", "") == "play" && a.value("clip", "") == "shot";
    EXPECT_EQ(shots, 1);
}

TEST(Weapons, AShotAndAWrenchBlowEachTakeTenFromARobot) {
    // Pickup; Tab twice to the gun and a click at frame 200 with the robot 3.5 m ahead; Tab
    // twice round to the wrench, D up to the robot, the button held from frame 400 swings.
    GameRun g{testing_support::testFile("e2e/weapons/range.json"),
              460,
              {"--dump-at", "199,239,399,460"},
              235};
    g.scene = gameSceneWithDummyRobot();
    auto r = playGameScene(g);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    auto blood = [&](std::size_t i) {
        return fieldsOf(r.states[i], "DummyRobot", "robotController")["blood"].get<float>();
    };
    EXPECT_EQ(weaponIndex(r.states[0]), 2);
    EXPECT_FLOAT_EQ(blood(0), 100);
    EXPECT_FLOAT_EQ(blood(1), 90) << "the bullet's hit";
    EXPECT_EQ(weaponIndex(r.states[2]), 1);
    EXPECT_FLOAT_EQ(blood(2), 90) << "walking up with the wrench out does not hit";
    EXPECT_FLOAT_EQ(blood(3), 80) << "the swing's blow";
    EXPECT_EQ(logCount(r.run, "INFO DummyRobot"), 1) << r.run.err;
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(Weapons, TwoFingerTapsSwapAndATapWithTheGunOutFires) {
    // Touch movement, the weapons owned from an earlier play: two two-finger taps (frames 30
    // and 70) bring out the wrench and then the gun; a single tap at frame 120 fires.
    GameRun g{testing_support::testFile("e2e/weapons/touch_swap_and_fire.json"),
              170,
              {"--dump-at", "60,100,118,170"},
              241};
    g.inputProfile = "touch";
    g.extra = {"--pref", "weapon=int:1"};
    auto r = playGameScene(g);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(weaponIndex(r.states[0]), 1);
    EXPECT_EQ(weaponIndex(r.states[1]), 2);
    EXPECT_EQ(bulletsInFlight(r.states[2]), 0);
    EXPECT_EQ(bulletsInFlight(r.states[3]), 1);
    EXPECT_EQ(logCount(r.run, "TWO-FINGER TAP CONFIRMED! Triggering weapon swap."), 2);
}

}  // namespace
