// The third chapter's timing jump and finale played headless on the game scene by keyboard,
// each from its chapter trigger to the next level's. The finale's bullets come from a copy of
// the assets whose game scene also holds a hundred bullet bodies resting over the machine's
// receptor with their rigid bodies off; the script switches them on one by one, so each
// drops onto the receptor and strikes it as a shot would.
#include <filesystem>
#include <fstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
namespace fs = std::filesystem;

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fieldsOf(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
float coordOf(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}

const std::string kStage = "Finale/Final Stage";
const std::string kDoor = "Finale/Final Door Trigger";
const std::string kFunnel = "Finale/Funnel";
const std::string kHud = "Finale/Finale HUD";

int lifeLeft(const json& s) {
    return fieldsOf(s, kStage, "finalStageController")["lifeLeft"].get<int>();
}
float health(const json& s) {
    return fieldsOf(s, kFunnel, "funnelLife")["health"].get<float>();
}
bool heartShown(const json& s, int n) {
    return obj(s, kHud + "/Heart" + std::to_string(n))["active"].get<bool>();
}
bool dead(const json& s) {
    return fieldsOf(s, "Player", "Life")["dead"].get<bool>();
}
float musicVolume(const json& s) {
    return fieldsOf(s, "Ending/LevelMusic", "AudioSource")["volume"].get<float>();
}

// A copy of the assets whose game scene also imports templates/test_bullets.json: 100
// spheres tagged "bullet" in a 10 x 10 grid just over the receptor's top, bodies disabled.
struct BulletAssets {
    fs::path root;
    BulletAssets() {
        char dir[] = "/tmp/sidelane-finale-XXXXXX";
        root = mkdtemp(dir);
        fs::copy(SIDELANE_ASSETS_DIR, root / "assets", fs::copy_options::recursive);
        const fs::path scene = root / "assets/scenes/game.json";
        json game = json::parse(std::ifstream(scene));
        game["objects"].push_back({{"import", "templates/test_bullets.json"}});
        std::ofstream(scene) << game.dump();

        // The receptor's top: 1.8 up, centred on z 352.3, 1.8 wide and 1.4 deep.
        json bullets = json::array();
        for (int i = 0; i < 100; ++i) {
            const float x = -0.63f + 0.14f * static_cast<float>(i % 10);
            const float z = 352.3f - 0.63f + 0.14f * static_cast<float>(i / 10);
            bullets.push_back(
                {{"id", "testBullet" + std::to_string(i)},
                 {"name", "Bullet" + std::to_string(i)},
                 {"tag", "bullet"},
                 {"transform", {{"position", {x, 1.9f, z}}}},
                 {"components",
                  {{{"type", "SphereCollider"}, {"fields", {{"radius", 0.04f}}}},
                   {{"type", "RigidBody"}, {"enabled", false}, {"fields", {{"mass", 0.05f}}}}}}});
        }
        json tmpl = {
            {"version", 1},
            {"object", {{"id", "testBullets"}, {"name", "TestBullets"}, {"children", bullets}}}};
        std::ofstream(root / "assets/templates/test_bullets.json") << tmpl.dump();
    }
    ~BulletAssets() { fs::remove_all(root); }
    std::string assets() const { return (root / "assets").string(); }
};

TEST(Finale, TheTimingJumpIsPlayedFromItsTriggerToTheFinalesTrigger) {
    // Waits for the first press to come down and rise, walks in behind the beam, jumps in
    // place as it sweeps back, and passes the second press between two stamps.
    auto r = playGameScene({testing_support::testFile("e2e/levels/timing_jump.json"),
                            960,
                            {"--dump-at", "280,655,960"},
                            295});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 1"), 1) << r.run.err;
    // The first press is down in front of the waiting player.
    EXPECT_LT(coordOf(r.states[0], "TimingJump/TJ Press1/TJ Press1 Head", 1), 1.2f);
    EXPECT_LT(coordOf(r.states[0], "Player", 2), 301.5f);
    // In the air while the beam crosses where the player stands.
    const json& jump = r.states[1];
    EXPECT_GT(coordOf(jump, "Player", 1), 0.2f);
    EXPECT_NEAR(coordOf(jump, "TimingJump/TJ Laser", 2), coordOf(jump, "Player", 2), 0.45f);
    const json& end = r.states[2];
    EXPECT_GT(coordOf(end, "Player", 2), 316.5f);
    EXPECT_FALSE(dead(end));
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 2"), 1) << r.run.err;
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(Finale, TheFightIsLostOnceThenWonByAHundredHitsAndTheWayOnOpens) {
    // First try: through the door, a jump in place lets the first beam pass, the next three
    // passes take the hearts and the player dies. Second try from the respawn point: the
    // player waits just inside the door, out of the beams' reach, while the hundred bullets
    // land; the funnel explodes and the player walks on to the next level.
    BulletAssets copy;
    auto r = playGameScene(
        {testing_support::testFile("e2e/levels/finale.json"),
         1800,
         {"--dump-at", "320,400,650,820,965,1030,1108,1250,1440", "--assets", copy.assets()},
         335.5f});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 10u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 3"), 1) << r.run.err;

    // Through the door: it falls, the hearts and the funnel's bar show, the music is gone,
    // the machinery starts 3 s after the door.
    const json& in = r.states[0];
    EXPECT_TRUE(fieldsOf(in, kDoor, "finalDoorTrigger")["triggered"].get<bool>());
    EXPECT_LT(coordOf(in, "Finale/Final Door", 1), 1.6f);
    EXPECT_TRUE(obj(in, kHud)["active"].get<bool>());
    EXPECT_FLOAT_EQ(musicVolume(in), 0);
    EXPECT_TRUE(
        fieldsOf(r.states[1], kStage, "finalStageController")["canStartProcess"].get<bool>());
    // The jump in place let the first beam through.
    EXPECT_EQ(lifeLeft(r.states[1]), 3);
    EXPECT_GT(coordOf(r.states[1], "Player", 1), 0.1f);

    // Hearts 3, 2 and 1 go one by one; with none left the player dies.
    const struct {
        std::size_t state;
        int left;
        bool shown[3];
    } hearts[] = {{2, 2, {true, true, false}}, {3, 1, {true, false, false}}};
    for (const auto& h : hearts) {
        SCOPED_TRACE(h.left);
        EXPECT_EQ(lifeLeft(r.states[h.state]), h.left);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(heartShown(r.states[h.state], n), h.shown[n - 1]) << "heart " << n;
        EXPECT_FALSE(dead(r.states[h.state]));
    }
    const json& down = r.states[4];
    EXPECT_TRUE(dead(down));
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(heartShown(down, n));
    EXPECT_FALSE(fieldsOf(down, kDoor, "finalDoorTrigger")["triggered"].get<bool>());

    // A second later the fight is reset and the player is back at the level's respawn point.
    const json& back = r.states[5];
    EXPECT_FALSE(dead(back));
    EXPECT_NEAR(coordOf(back, "Player", 2), 339.0f, 0.1f);
    EXPECT_EQ(lifeLeft(back), 3);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(heartShown(back, n));
    EXPECT_FALSE(fieldsOf(back, kStage, "finalStageController")["canStartProcess"].get<bool>());
    EXPECT_GT(coordOf(back, "Finale/Final Door", 1), 4.5f) << "the door is open again";
    EXPECT_GE(musicVolume(back), 0.2f);
    EXPECT_FLOAT_EQ(health(back), 100);
    EXPECT_EQ(logCount(r.run, "respawn called"), 1);
    EXPECT_EQ(logCount(r.run, "LifeManager: Lost a life. Lives remaining: 2"), 1);

    // In again; the bullets count one each.
    EXPECT_TRUE(fieldsOf(r.states[6], kDoor, "finalDoorTrigger")["triggered"].get<bool>());
    EXPECT_FLOAT_EQ(health(r.states[6]), 100);
    const float mid = health(r.states[7]);
    EXPECT_GT(mid, 45.0f);
    EXPECT_LT(mid, 60.0f);
    EXPECT_EQ(fieldsOf(r.states[7], kHud + "/Funnel Text", "Text")["text"],
              std::to_string(static_cast<int>(mid)));

    // Down to 0: the explosion, once.
    const json& won = r.states[8];
    EXPECT_TRUE(fieldsOf(won, kFunnel, "funnelLife")["isExploded"].get<bool>());
    EXPECT_FLOAT_EQ(health(won), 0);
    EXPECT_EQ(fieldsOf(won, kHud + "/Funnel Text", "Text")["text"], "System Down!...");
    EXPECT_FLOAT_EQ(fieldsOf(won, kHud + "/Funnel Health", "Slider")["value"].get<float>(), 0);
    EXPECT_FALSE(obj(won, "Finale/Funnel Barrier")["active"].get<bool>());
    EXPECT_FALSE(obj(won, "Finale/Funnel/Funnel Main")["active"].get<bool>());
    EXPECT_EQ(logCount(r.run, "INFO Funnel dead sir"), 1);

    // The block has gone down and the player walks on, unharmed by the stopped beams.
    const json& end = r.states[9];
    EXPECT_LT(coordOf(end, "Finale/Final Block", 1), -1.0f);
    EXPECT_GT(coordOf(end, "Player", 2), 357.0f);
    EXPECT_FALSE(dead(end));
    EXPECT_EQ(lifeLeft(end), 3);
    EXPECT_EQ(fieldsOf(end, kHud + "/Funnel Text", "Text")["text"], "System Down!...");
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 2, level 4"), 1) << r.run.err;
    EXPECT_EQ(logCount(r.run, "respawn called"), 1);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// The same fight won by the gun: continued at the finale's respawn point with the weapons
// owned, the player stops inside the door, Tab twice brings out the gun, and a shot every
// tenth of a second brings the funnel from 100 to 0 while the presses and beams run; it
// explodes once and the player walks on into the ending.
TEST(Finale, TheGunBringsTheFunnelDownAndTheWayOnOpens) {
    auto r = playGameScene({.script = testing_support::testFile("e2e/levels/finale_gun.json"),
                            .frames = 1700,
                            .dump = {"--dump-at", "230,600,1250"},
                            .continueAt = 339.0f,
                            .extra = {"--pref", "weapon=int:1"}});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    const json &armed = r.states[0], &halfway = r.states[1], &won = r.states[2], &end = r.states[3];
    EXPECT_TRUE(fieldsOf(armed, kDoor, "finalDoorTrigger")["triggered"].get<bool>());
    EXPECT_EQ(health(armed), 100.0f);
    EXPECT_TRUE(fieldsOf(armed, "Player", "weaponSwap")["isGunActive"].get<bool>());
    EXPECT_GT(health(halfway), 0.0f);
    EXPECT_LT(health(halfway), 100.0f);
    EXPECT_EQ(health(won), 0.0f);
    EXPECT_EQ(logCount(r.run, "INFO Funnel dead sir"), 1);
    EXPECT_EQ(fieldsOf(won, kHud + "/Funnel Text", "Text")["text"], "System Down!...");
    for (const json* s : {&armed, &halfway, &won, &end}) EXPECT_FALSE(dead(*s));
    EXPECT_GT(coordOf(end, "Player", 2), 356.0f) << "walked on into the ending";
}

}  // namespace
