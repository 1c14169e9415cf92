// The second chapter's first two levels played headless on the game scene by keyboard: the
// swamp from its chapter trigger to the cow's, with its mud, trunk and boardwalk acting on
// the player; the cow's field from its trigger to the next level's, the cow lured into the
// pond; and the cow's butt and the pond killing the player, each undone by the respawn.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

GameLines playLevel(const std::string& script, int frames, const std::string& dumpAt,
                    float continueAt) {
    return playGameScene({testing_support::testFile("e2e/levels/" + script),
                          frames,
                          {"--dump-at", dumpAt},
                          continueAt});
}

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fields(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
const json& life(const json& state) {
    return fields(state, "Player", "Life");
}
float coordOf(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}

const std::string kCow = "CowLevel/Cow";
const std::string kGate = "CowLevel/Cow Gate";

TEST(SwampLevel, IsPlayedFromItsTriggerToTheCowsWithTheZonesActingOnThePlayer) {
    // D held; a jump over the swamp gas, and a running jump off the boardwalk over the bog.
    auto r = playLevel("swamp.json", 480, "110,230,378,480", 155.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 0"), 1);
    // In the mud, slowed; under the trunk, crouched; on the boardwalk, fast.
    const json& mud = r.states[0];
    EXPECT_LT(life(mud)["playerSpeed"].get<float>(), 2.0f);
    EXPECT_GT(coordOf(mud, "Player", 2), 159.5f);
    const json& trunk = r.states[1];
    EXPECT_EQ(life(trunk)["isCrounching"], true);
    EXPECT_NEAR(coordOf(trunk, "Player", 2), 165.1f, 0.6f);
    EXPECT_NEAR(fields(trunk, "Player", "CharacterMover")["height"].get<float>(),
                life(trunk)["chrounchHeight"].get<float>(), 1e-3f);
    EXPECT_FLOAT_EQ(life(r.states[2])["playerSpeed"].get<float>(), 4.5f);
    // The clearing before the bog has thinned the lane's fog, thick again further on.
    auto fog = [&](const json& state) {
        return fields(state, "CamerasChapter1/LaneFog", "FogVolume")["densityStrength"]
            .get<float>();
    };
    EXPECT_NEAR(fog(trunk), 0.4f, 1e-4f);
    EXPECT_LT(fog(r.states[2]), 0.25f);
    EXPECT_NEAR(fog(r.states[3]), 0.4f, 1e-4f);
    const json& end = r.states[3];
    EXPECT_GT(coordOf(end, "Player", 2), 176.0f);
    EXPECT_EQ(life(end)["dead"], false);
    EXPECT_EQ(life(end)["isCrounching"], false);
    EXPECT_EQ(fields(end, "SaveSystem", "saveAndLoad")["currentCheckpointIndex"], 9);
    // The run's foot falls sound through the player's registry: two a run cycle.
    int steps = 0;
    for (const json& rec : end["audio"])
        steps += rec["clip"] == "footstep" && rec["kind"] == "oneShot" && rec["object"] == "Player";
    EXPECT_GE(steps, 10);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 1"), 1) << r.run.err;
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(CowLevel, IsPlayedFromItsTriggerToTheNextWithTheCowLuredIntoThePond) {
    // Over the pond and through the cow's trigger, straight back over the pond; the cow
    // following dies at the water; then over the pond again and on.
    auto r = playLevel("cow.json", 700, "300,360,700", 175.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 1"), 1);
    EXPECT_EQ(fields(r.states[0], "CowLevel/Cow Trigger", "CowTrigger")["startCow"], true);
    const json& dead = r.states[1];
    // The charge burst the gate open.
    EXPECT_LT(coordOf(dead, kGate, 1), 0.2f);
    EXPECT_EQ(fields(dead, kCow, "CowLife")["isdead"], true);
    EXPECT_EQ(testing_support::dumpComponent(obj(dead, kCow), "BoxCollider")["enabled"], false);
    EXPECT_EQ(testing_support::dumpComponent(obj(dead, kCow), "CharacterMover")["enabled"], false);
    EXPECT_NEAR(coordOf(dead, kCow, 2), 185.0f, 1.2f) << "at the water's edge";
    const json& end = r.states[2];
    EXPECT_GT(coordOf(end, "Player", 2), 196.5f);
    EXPECT_EQ(life(end)["dead"], false);
    EXPECT_NEAR(coordOf(end, kCow, 2), coordOf(dead, kCow, 2), 0.05f) << "it never got up";
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 2"), 1) << r.run.err;
    EXPECT_EQ(logCount(r.run, "player electrifyed"), 0);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(CowLevel, TheCowsButtAndThePondKillThePlayerAndEachDeathIsUndone) {
    // Continued past the pond with D held: the cow butts the player; revived behind the
    // pond he walks on into it.
    auto r = playLevel("cow_butt.json", 540, "100,130,265,360,540", 186.5f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 5u);
    const json& butted = r.states[0];
    EXPECT_EQ(life(butted)["dead"], true);
    EXPECT_FALSE(fields(butted, "CowLevel/Cow Trigger", "CowTrigger")["startCow"].get<bool>());
    EXPECT_LT(std::abs(coordOf(butted, kCow, 2) - coordOf(butted, "Player", 2)), 2.0f);
    EXPECT_LT(coordOf(r.states[1], kGate, 1), 0.2f) << "knocked over on the way out";

    // 2.8 s later: the player behind the pond, the cow back in its pen, the gate standing.
    const json& back = r.states[2];
    EXPECT_EQ(life(back)["dead"], false);
    EXPECT_NEAR(coordOf(back, "Player", 2), 180.0f, 1.0f);
    EXPECT_NEAR(coordOf(back, kCow, 0), -3.25f, 0.05f);
    EXPECT_NEAR(coordOf(back, kCow, 2), 193.5f, 0.05f);
    EXPECT_NEAR(coordOf(back, kGate, 1), 0.5f, 0.01f);
    EXPECT_NEAR(coordOf(back, kGate, 2), 193.5f, 0.01f);

    const json& shocked = r.states[3];
    EXPECT_EQ(life(shocked)["dead"], true);
    EXPECT_LT(coordOf(shocked, "Player", 2), 183.6f);
    EXPECT_EQ(fields(shocked, kCow, "CowLife")["isdead"], false);
    EXPECT_EQ(logCount(r.run, "INFO player electrifyed"), 1) << r.run.err;
    EXPECT_EQ(life(r.states[4])["dead"], false);
    EXPECT_EQ(logCount(r.run, "INFO cow respawned"), 2);
    // The pond's own "getRespawn" and the cow's both come; one revival each death.
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 2);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(CowLevel, TheButtThrowsTheDeadBodyAlongTheCowsCharge) {
    // The same butt with the scene's force and with none: the ragdoll's hips come to rest
    // metres further back along the lane (the cow charges towards -z).
    auto hipsAt = [](const std::vector<std::string>& extra) {
        std::vector<std::string> dump = {"--dump-at", "200"};
        dump.insert(dump.end(), extra.begin(), extra.end());
        auto r = playGameScene(
            {testing_support::testFile("e2e/levels/cow_butt.json"), 200, dump, 186.5f});
        EXPECT_EQ(r.run.status, 0) << r.run.err;
        EXPECT_EQ(r.states.size(), 1u);
        if (r.states.empty()) return 0.0f;
        EXPECT_EQ(life(r.states[0])["dead"], true);
        return coordOf(r.states[0], "Player/Armature/Hips", 2);
    };
    const float pushed = hipsAt({});
    const float still = hipsAt({"--set", "CowLife.force=0"});
    EXPECT_LT(pushed, still - 1.5f);
    EXPECT_GT(pushed, 184.7f) << "not thrown into the pond";
}

// The same two levels by touch: a finger dragged to walk, a second finger's swipe up for
// each jump (a finger jumps once per touch).
struct TouchPlay {
    const char* script;
    float continueAt;
    int frames;
    const char* nextTrigger;
    float endZ;
};

class ByTouch : public ::testing::TestWithParam<TouchPlay> {};

TEST_P(ByTouch, TheLevelIsPlayedToTheNextTriggerWithoutADeath) {
    const TouchPlay& p = GetParam();
    auto r = playGameScene({testing_support::testFile(std::string("e2e/levels/") + p.script),
                            p.frames,
                            {"--dump-at", std::to_string(p.frames), "--input-profile", "touch"},
                            p.continueAt});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(logCount(r.run, p.nextTrigger), 1) << r.run.err;
    EXPECT_GT(coordOf(r.states[0], "Player", 2), p.endZ);
    EXPECT_EQ(life(r.states[0])["dead"], false);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ByTouch,
    ::testing::Values(TouchPlay{"swamp_touch.json", 155.5f, 480,
                                "INFO ChapterTrigger: Triggered chapter 1, level 1", 176.0f},
                      TouchPlay{"cow_touch.json", 175.5f, 700,
                                "INFO ChapterTrigger: Triggered chapter 1, level 2", 196.0f}));

}  // namespace
