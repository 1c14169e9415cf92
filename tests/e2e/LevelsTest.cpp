// The first chapter's first two levels played headless on the game scene by keyboard: each
// from its start to the next level's chapter trigger; three deaths on the first level's
// spikes with no help from the script, ending in the game-over restart one checkpoint back;
// the barn's roller put back on its ramp after it has run the player over.
#include <cstdio>
#include <fstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;

// Plays tests/e2e/levels/<script> on game.json with keyboard movement and no title-card
// hold; `continueAt` >= 0 continues a saved game standing there on the lane.
GameLines playLevel(const std::string& script, int frames, const std::string& dumpAt,
                    float continueAt = -1) {
    return playGameScene({testing_support::testFile("e2e/levels/" + script),
                          frames,
                          {"--dump-at", dumpAt},
                          continueAt});
}

const json& obj(const json& state, const std::string& path) {
    return testing_support::dumpObject(state, path);
}
const json& comp(const json& state, const std::string& path, const std::string& type) {
    return testing_support::dumpComponent(obj(state, path), type);
}
float coordOf(const json& state, const std::string& path, int axis) {
    return obj(state, path)["position"][axis].get<float>();
}

const std::string kRoller = "Chapter1/L1-2 Roller";

TEST(Levels, TheRunawayIsPlayedFromTheStartToTheBarnsTrigger) {
    // Walk; W over the crate, over the hurdle, then a running jump over the spikes.
    // The friend holds the player for twelve seconds at the end of the level.
    auto r = playLevel("runaway.json", 1980, "1000,1980");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    // Over the crate and the hurdle, not stopped in front of either.
    EXPECT_GT(coordOf(r.states[0], "Player", 2), 44.0f);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 1"), 1) << r.run.err;
    const json& end = r.states[1];
    EXPECT_GT(coordOf(end, "Player", 2), 56.5f);
    EXPECT_EQ(comp(end, "Player", "Life")["fields"]["dead"], false);
    EXPECT_EQ(comp(end, "SaveSystem", "saveAndLoad")["fields"]["currentCheckpointIndex"], 3);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(Levels, TheBarnIsPlayedFromItsTriggerToTheChasesTrigger) {
    // Continued just before the barn: the block climbs by itself; the crate is pushed to the
    // loft (Ctrl held), W climbs the crate and then the loft; past the roller's trigger the
    // player waits for the roller to drop into the pit, then jumps it and takes the ramp.
    auto r = playLevel("barn.json", 950, "560,790,950", 52);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 1"), 1);
    EXPECT_EQ(logCount(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 2"), 1) << r.run.err;
    EXPECT_GE(logCount(r.run, "Real Pushing"), 10);
    // The crate stands against the loft (its near face at z 68.6) when let go; a grab takes
    // it out of the level's tree.
    EXPECT_NEAR(coordOf(r.states[0], "L1-2 Crate", 2), 68.2f, 0.15f);
    // Released as the player came down from the loft, the roller lies in the pit.
    EXPECT_LT(coordOf(r.states[1], kRoller, 1), -0.3f);
    EXPECT_NEAR(coordOf(r.states[1], kRoller, 2), 72.9f, 0.5f);
    const json& end = r.states[2];
    EXPECT_GT(coordOf(end, "Player", 2), 76.5f);
    EXPECT_EQ(comp(end, "Player", "Life")["fields"]["dead"], false);
    EXPECT_EQ(comp(end, "SaveSystem", "saveAndLoad")["fields"]["currentCheckpointIndex"], 4);
    EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
    EXPECT_EQ(logCount(r.run, "Hit the player"), 0);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

TEST(Levels, ThreeWalksIntoTheSpikesEndInTheRestartOneCheckpointBack) {
    // D is held throughout and never a jump at the spikes: each revival walks straight back
    // into them.
    // The third death's advertisement holds the restart for the simulator's 30 frames.
    auto r = playLevel("spikes_three_times.json", 1790, "1300,1500,1730,1790");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    auto lives = [&](int i) {
        return comp(r.states[static_cast<std::size_t>(i)], "HUD",
                    "LifeManager")["fields"]["currentLives"];
    };
    struct Expect {
        int state, lives;
        float zFrom, zTo;
    };
    // Dead again on the spikes (z 49 to 50) after the first two revivals at z 47.4; after
    // the third death, back at checkpoint 2 (z 22) and walking on.
    for (const Expect& e :
         {Expect{0, 2, 47.3f, 49.1f}, Expect{1, 1, 47.3f, 49.1f}, Expect{2, 3, 21.0f, 24.0f}}) {
        const json& s = r.states[static_cast<std::size_t>(e.state)];
        EXPECT_EQ(lives(e.state), e.lives) << "frame " << s["frame"];
        EXPECT_GT(coordOf(s, "Player", 2), e.zFrom) << "frame " << s["frame"];
        EXPECT_LT(coordOf(s, "Player", 2), e.zTo) << "frame " << s["frame"];
    }
    EXPECT_EQ(comp(r.states[2], "Player", "Life")["fields"]["dead"], false);
    EXPECT_GT(coordOf(r.states[3], "Player", 2), coordOf(r.states[2], "Player", 2) + 2.0f)
        << "input is back after the restart";
    EXPECT_EQ(comp(r.states[3], "HUD", "LifeManager")["fields"]["isGameOverInProgress"], false);

    for (const std::string& line : gameOverLines(3)) EXPECT_EQ(logCount(r.run, line), 1) << line;
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 3) << r.run.err;
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
}

// A death and its respawn leave the player as it was: walked onto the spikes, revived at the
// hurdle, a jump in place rises and comes down again (it used to hang in the air, the body
// handed back dynamic).
TEST(Levels, AJumpAfterARespawnComesDownAgain) {
    const auto r =
        playGameScene({.script = testing_support::testFile("e2e/levels/jump_after_respawn.json"),
                       .frames = 480,
                       .dump = {"--dump-at", "399,420,470"},
                       .continueAt = 47.6f});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(logCount(r.run, "respawn called"), 1) << "one death on the spikes";
    auto y = [&](std::size_t i) {
        return testing_support::dumpObject(r.states[i], "Player")["position"][1].get<float>();
    };
    EXPECT_NEAR(y(0), -0.1f, 0.01f) << "revived on the ground";
    EXPECT_GT(y(1), 0.3f) << "the jump rises";
    EXPECT_NEAR(y(2), -0.1f, 0.02f) << "and comes down";
}

TEST(Levels, TheRollerThatRanThePlayerOverIsBackOnItsRampAfterTheRespawn) {
    // Continued below the loft: the player jumps the pit at once and meets the roller
    // coming down the ramp.
    auto r = playLevel("roller_hit.json", 400, "2,100,400", 70.15f);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 3u);
    const float startY = coordOf(r.states[0], kRoller, 1);
    const float startZ = coordOf(r.states[0], kRoller, 2);
    EXPECT_GE(logCount(r.run, "INFO Hit the player"), 1) << r.run.err;
    const json& hit = r.states[1];
    EXPECT_EQ(comp(hit, "Player", "Life")["fields"]["dead"], true);
    EXPECT_EQ(comp(hit, kRoller, "RigidBody")["fields"]["isKinematic"], false);
    EXPECT_LT(coordOf(hit, kRoller, 2), startZ - 1.0f);

    const json& back = r.states[2];
    EXPECT_EQ(logCount(r.run, "INFO respawn called"), 1) << r.run.err;
    EXPECT_EQ(comp(back, "Player", "Life")["fields"]["dead"], false);
    EXPECT_NEAR(coordOf(back, "Player", 2), 70.15f, 0.05f);
    EXPECT_NEAR(coordOf(back, kRoller, 1), startY, 0.01f);
    EXPECT_NEAR(coordOf(back, kRoller, 2), startZ, 0.01f);
    EXPECT_EQ(comp(back, kRoller, "RigidBody")["fields"]["isKinematic"], true);
    EXPECT_EQ(comp(back, "Chapter1/L1-2 RollerTrigger", "RollerTrigger")["fields"]["rolled"], false)
        << "the next pass releases it again";
}

}  // namespace
