// The gun man's level played headless on the game scene by keyboard: the gunman shoots a
// player who stops within 4 m of him in the open, and not one who stands as near inside the
// drain; hiding in the trash can makes him walk off and vanish, and the level is crossed to
// the next level's trigger.
#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// Continued just before the level's chapter trigger (z 196), keyboard movement, no title
// card hold.
GameLines playGunman(const std::string& script, int frames, const std::string& dumpAt,
                     bool touch = false) {
    return playGameScene({.script = testing_support::testFile("e2e/levels/" + script),
                          .frames = frames,
                          .dump = {"--dump-at", dumpAt},
                          .continueAt = 194,
                          .inputProfile = touch ? "touch" : "desktop"});
}

const std::string kGunman = "GunmanLevel/L2-3 Gunman";
const std::string kDrain = "GunmanLevel/L2-3 Drain";
// His post along the lane.
constexpr float kPost = 213.5f;

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& fields(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type)["fields"];
}
float zOf(const json& state, const std::string& path) {
    return obj(state, path)["position"][2].get<float>();
}
bool has(const json& state, const std::string& path) {
    for (const json& o : state["objects"])
        if (o["path"] == path) return true;
    return false;
}
int soundEvents(const json& state, const std::string& clip, const std::string& kind) {
    int n = 0;
    for (const json& a : state["audio"]) n += a["clip"] == clip && a["kind"] == kind;
    return n;
}

TEST(GunmanLevel, StoppingWithinFourMetresInTheOpenIsAShotAndOneLife) {
    // Through the chase volume (z 200.5 to 201.5), then standing still in the open.
    auto r = playGunman("gunman_shot.json", 700, "150,300,320,700");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(
        fields(r.states[0], "GunmanLevel/L2-3 ChaseTrigger", "EnermyTriggerSc")["startEnermy"],
        true);
    // He has run up and fired from just inside 4 m; the player falls 0.3 s later.
    const json& fired = r.states[1];
    EXPECT_LT(fields(fired, kGunman, "EnermyLife")["distance"].get<float>(), 4.0f);
    EXPECT_GT(fields(fired, kGunman, "EnermyLife")["distance"].get<float>(), 3.5f);
    EXPECT_EQ(fields(r.states[2], "Player", "Life")["dead"], true);
    EXPECT_EQ(soundEvents(r.states[2], "sus", "play"), 1);
    EXPECT_EQ(soundEvents(r.states[2], "drum", "play"), 1);
    EXPECT_GE(soundEvents(r.states[2], "drum", "stop"), 1) << "the drums stop at the shot";
    // One life spent; the player back at the level's respawn point, the gunman at his post.
    const json& back = r.states[3];
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1) << r.run.err;
    EXPECT_EQ(fields(back, "Player", "Life")["dead"], false);
    EXPECT_NEAR(zOf(back, "Player"), 199.0f, 0.05f);
    EXPECT_NEAR(zOf(back, kGunman), kPost, 0.05f);
    EXPECT_EQ(fields(back, "GunmanLevel/L2-3 ChaseTrigger", "EnermyTriggerSc")["startEnermy"],
              false);
    EXPECT_EQ(fields(back, "HUD", "LifeManager")["currentLives"], 2);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(GunmanLevel, InsideTheDrainHeIsNoThreatAtTheSameDistanceAndOutsideItHeFires) {
    // Into the far end of the drain, a few metres from where he waits; 7 s later a step
    // out of the drain towards him.
    auto r = playGunman("gunman_drain.json", 1100, "262,700,740,1100");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    for (int i : {0, 1}) {
        const json& s = r.states[static_cast<std::size_t>(i)];
        EXPECT_EQ(fields(s, kDrain, "DrainLvlManag")["isINDrain"], true) << s["frame"];
        EXPECT_EQ(fields(s, kDrain, "DrainLvlManag")["isInTrashCan"], false) << s["frame"];
        EXPECT_LT(fields(s, kGunman, "EnermyLife")["distance"].get<float>(), 3.5f) << s["frame"];
        EXPECT_EQ(fields(s, "Player", "Life")["dead"], false) << s["frame"];
    }
    EXPECT_NEAR(zOf(r.states[1], kGunman), 209.0f, 0.2f) << "held at the stop point";
    EXPECT_EQ(fields(r.states[2], kDrain, "DrainLvlManag")["isINDrain"], false);
    EXPECT_EQ(fields(r.states[2], "Player", "Life")["dead"], true);
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1) << r.run.err;
    EXPECT_EQ(fields(r.states[3], "Player", "Life")["dead"], false);
    EXPECT_NEAR(zOf(r.states[3], kGunman), kPost, 0.05f);
}

TEST(GunmanLevel, IsCrossedByHidingInTheTrashCanByKeyboardAndByTouch) {
    // Through the chase volume into the drain, still behind the trash can until the gunman
    // has walked off into the alley (and, by keyboard, vanished), then on out of the level
    // to the cage puzzle's trigger. By touch, one finger drags the player each way.
    struct Case {
        const char* name;
        const char* script;
        bool touch;
        int frames;
    };
    for (const Case& c : {Case{"keyboard", "gunman.json", false, 1800},
                          Case{"touch", "gunman_touch.json", true, 1850}}) {
        SCOPED_TRACE(c.name);
        auto r = playGunman(c.script, c.frames, "260,900," + std::to_string(c.frames), c.touch);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.states.size(), 3u);
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 2"), 1);
        EXPECT_EQ(fields(r.states[0], kDrain, "DrainLvlManag")["isInTrashCan"], true);
        EXPECT_EQ(fields(r.states[1], kGunman, "EnermyLife")["returning"], true);
        // Walked off behind the lane, out of range of it.
        EXPECT_LT(obj(r.states[1], kGunman)["position"][0].get<float>(), -4.5f);
        const json& end = r.states[2];
        EXPECT_FALSE(has(end, kGunman)) << "gone 20 s after he gave up";
        EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 1, level 3"), 1)
            << r.run.err;
        EXPECT_GT(zOf(end, "Player"), 216.0f);
        EXPECT_EQ(fields(end, "Player", "Life")["dead"], false);
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    }
}

}  // namespace
