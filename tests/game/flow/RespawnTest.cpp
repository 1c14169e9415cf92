// Respawn: the revival at the respawn point, the guard that takes one call per death, the
// lives manager's part (a stand-in here), and the chapter restart one checkpoint back.
#include "FlowFixture.h"

namespace {

using namespace flowtest;
using game::Life;

struct FakeLives : game::LivesLink {
    int lives = 3;
    bool gameOver = false;
    int resets = 0;
    bool isGameOverInProgress() const override { return gameOver; }
    bool LoseLife() override { return --lives > 0; }
    void OnGameOver() override { gameOver = true; }
    void ResetLives() override { lives = 3, ++resets; }
};
struct FakeScreens : game::DeathScreenLink, game::ChapterLink {
    int overlayOff = 0, chapterRestarts = 0;
    void offDeathUi() override { ++overlayOff; }
    void RestartChapter() override { ++chapterRestarts; }
};

struct RespawnFlow : Flow {
    FakeScreens screens;
    void SetUp() override {
        load();
        w.frame();
        game::deathLinks::deathScreen = &screens;
        game::deathLinks::chapters = &screens;
    }
    void die(Vec3 at) {
        place(at);
        Life::inst->dead = true;
        w.frames(3);
    }
};

TEST_F(RespawnFlow, ADeathComesBackAtTheRespawnPointFacingItsWay) {
    die({0, -0.1f, 3});
    Life::inst->playDeadSound = false;
    respawn()->respawn();
    Life* life = Life::inst;
    EXPECT_NEAR(playerAt().z, 8.0f, 1e-3f);
    EXPECT_NEAR(player()->transform().forward().z, -1.0f, 1e-3f) << "faces back down the lane";
    EXPECT_FALSE(life->dead);
    EXPECT_FLOAT_EQ(life->playerSpeed, 2.4f);
    EXPECT_TRUE(life->playDeadSound);
    EXPECT_TRUE(life->controller->enabled());
    EXPECT_TRUE(life->playerInput->enabled());
    EXPECT_EQ(platform::Camera::main()->cullingMask, platform::LayerMask::all());
    // The overlay fades out 0.8 s later, not at once.
    EXPECT_EQ(screens.overlayOff, 0);
    w.seconds(0.85f);
    EXPECT_EQ(screens.overlayOff, 1);
    EXPECT_EQ(logCount("INFO respawn called"), 1);
    EXPECT_EQ(logCount("INFO Respawning from checkpoint"), 1);
}

// Two reports of deaths `apart` seconds from each other: inside the 3.5 s guard they are one
// death, after it two.
struct GuardCase {
    const char* name;
    float apart;
    int respawns;
};
class Guard : public RespawnFlow, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(Guard, AcceptsOneCallPerDeath) {
    FakeLives lives;
    game::deathLinks::lives = &lives;
    const GuardCase c = GetParam();
    die({0, -0.1f, 3});
    respawn()->respawn();
    w.seconds(c.apart);
    if (c.respawns == 2) die({0, -0.1f, 3});
    respawn()->respawn();
    EXPECT_EQ(logCount("INFO Respawning from checkpoint"), c.respawns);
    EXPECT_EQ(lives.lives, 3 - c.respawns) << "one life per accepted death";
    EXPECT_EQ(logCount("INFO Respawn already in progress, ignoring duplicate call"),
              c.respawns == 1 ? 1 : 0);
    EXPECT_EQ(logCount("INFO Respawn flag reset - ready for next respawn"), c.respawns - 1);
}

// Revived, the player walks straight back into a hazard before the guard opens: that is a
// second death and is taken, or the player would stay dead for good. The first revival's
// reset does not open the second one's window early.
TEST_F(RespawnFlow, ADeathInsideTheGuardAfterTheRevivalIsANewDeath) {
    FakeLives lives;
    game::deathLinks::lives = &lives;
    die({0, -0.1f, 3});
    respawn()->respawn();
    w.seconds(1.0f);
    die({0, -0.1f, 3});
    respawn()->respawn();
    EXPECT_EQ(logCount("INFO Respawning from checkpoint"), 2);
    EXPECT_EQ(lives.lives, 1);
    EXPECT_FALSE(Life::inst->dead);
    EXPECT_NEAR(playerAt().z, 8.0f, 1e-3f);
    // 3.7 s after the first revival (2.7 s after the second): a late report is still dropped.
    w.seconds(2.7f);
    respawn()->respawn();
    EXPECT_EQ(logCount("INFO Respawn already in progress, ignoring duplicate call"), 1);
    EXPECT_EQ(lives.lives, 1);
    EXPECT_EQ(logCount("INFO Respawn flag reset - ready for next respawn"), 0);
    w.seconds(1.0f);
    EXPECT_EQ(logCount("INFO Respawn flag reset - ready for next respawn"), 1);
    EXPECT_FALSE(respawn()->isRespawning);
}

INSTANTIATE_TEST_SUITE_P(, Guard,
                         ::testing::Values(GuardCase{"SameFrame", 0, 1},
                                           GuardCase{"OneSecondApart", 1, 1},
                                           GuardCase{"AfterTheGuard", 3.6f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RespawnFlow, TheLastLifeStartsTheGameOverAndBlocksFurtherDeaths) {
    FakeLives lives;
    game::deathLinks::lives = &lives;
    for (int death = 1; death <= 2; ++death) {
        die({0, -0.1f, 3});
        respawn()->respawn();
        EXPECT_NEAR(playerAt().z, 8.0f, 1e-3f) << death;
        w.seconds(3.6f);
    }
    die({0, -0.1f, 3});
    respawn()->respawn();
    EXPECT_TRUE(lives.gameOver);
    EXPECT_NEAR(playerAt().z, 3.0f, 0.05f) << "stays where it fell";
    EXPECT_TRUE(respawn()->isRespawning) << "the guard waits for the restart";

    // Reported again while the flow waits for its advertisement: no life spent.
    respawn()->isRespawning = false;
    respawn()->respawn();
    EXPECT_EQ(logCount("INFO Game-over in progress — respawn blocked"), 1);
    EXPECT_EQ(lives.lives, 0);
}

// The restart aims one checkpoint behind the last one reached, never below 0.
struct TargetCase {
    int current, target;
};
class RestartTarget : public RespawnFlow, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RestartTarget, OneCheckpointBack) {
    FakeLives lives;
    lives.lives = 0;
    game::deathLinks::lives = &lives;
    const TargetCase c = GetParam();
    for (int i = 0; i <= 5; ++i) manager()->RegisterCheckpoint(i, {0, -0.1f, 2.0f + i});
    slot()->currentCheckpointIndex = c.current;
    die({0, -0.1f, 1});
    respawn()->isRespawning = true;
    respawn()->RestartChapter();
    EXPECT_NEAR(playerAt().z, 2.0f + c.target, 1e-3f);
    EXPECT_FALSE(Life::inst->dead);
    EXPECT_FLOAT_EQ(Life::inst->playerSpeed, 2.4f);
    EXPECT_TRUE(Life::inst->controller->enabled());
    EXPECT_FALSE(respawn()->isRespawning);
    EXPECT_EQ(lives.resets, 1) << "full lives again";
    EXPECT_EQ(screens.overlayOff, 1);
    EXPECT_EQ(logCount("INFO Current checkpoint: " + std::to_string(c.current)), 1);
    EXPECT_EQ(logCount("INFO Respawning at checkpoint: " + std::to_string(c.target)), 1);
}

INSTANTIATE_TEST_SUITE_P(, RestartTarget,
                         ::testing::Values(TargetCase{0, 0}, TargetCase{1, 0}, TargetCase{5, 4}),
                         [](const auto& info) {
                             return "Checkpoint" + std::to_string(info.param.current);
                         });

TEST_F(RespawnFlow, AfterAContinueTheRestartGoesToTheChapterStart) {
    // Continued at checkpoint 4; nothing passed since, so the registry is empty.
    slot()->currentCheckpointIndex = 4;
    die({0, -0.1f, 3});
    respawn()->isRespawning = true;
    respawn()->RestartChapter();
    EXPECT_EQ(logCount("WARNING CheckpointManager: Checkpoint 3 not found in registry!"), 1);
    EXPECT_EQ(logCount("WARNING Checkpoint 3 not found, restarting from chapter start"), 1);
    EXPECT_EQ(logCount("INFO Restarting from chapter start"), 1);
    EXPECT_EQ(screens.chapterRestarts, 1);
    EXPECT_FALSE(respawn()->isRespawning);
}

TEST_F(RespawnFlow, TheRestartOpensTheGuardOfEveryRespawn) {
    // The flow started on another Respawn than the one it restarts on.
    auto* other = w.object("Other")->addComponent<game::Respawn>();
    other->isRespawning = true;
    respawn()->RestartChapter();
    EXPECT_FALSE(other->isRespawning);
}

TEST(RespawnAlone, WithoutRegistryOrSlotTheRestartGoesToTheChapterStart) {
    game_log::GateReset gate;
    testing_support::TestWorld w;
    game::DebugManager::EnableDebugLogs(true);
    ASSERT_EQ(
        w.load(R"({"version": 1, "objects": [{"id": "r", "components": [{"type": "Respawn"}]}]})"),
        "");
    w.frame();
    auto* r = w.byId("r")->getComponent<game::Respawn>();
    r->isRespawning = true;
    r->RestartChapter();
    EXPECT_EQ(
        game_log::messages(w),
        (std::vector<std::string>{
            "INFO All lives lost - respawning at checkpoint-1", "INFO Respawning at checkpoint: 0",
            "INFO Already at checkpoint 0 or earlier, restarting from chapter start",
            "INFO Restarting from chapter start"}));
    EXPECT_FALSE(r->isRespawning);
    // Without a player controller a death report still revives nothing and does not crash.
    r->respawn();
    EXPECT_TRUE(r->isRespawning);
}

}  // namespace

namespace {

// The wrench holder of the bots level: its wrench knocked off its board and lying on the
// ground, collider off, until a respawn puts it back.
const std::string kHolder = R"(,
  {"id": "holder", "name": "WrenchHolder", "transform": {"position": [-1.3, 1.1, 6]},
   "children": [{"id": "holderWrench", "name": "HolderWrench", "components": [
     {"type": "MeshCollider", "fields": {"convex": true}},
     {"type": "RigidBody", "fields": {"isKinematic": false, "useGravity": false}},
     {"type": "WrenchRestorPos"}]}]})";

TEST_F(Flow, ARespawnPutsTheWrenchBackOnItsHolder) {
    load("{}", kHolder);
    w.frame();
    platform::GameObject* wrench = w.byId("holderWrench");
    auto* mesh = wrench->getComponent<platform::MeshCollider>();
    mesh->setEnabled(false);
    wrench->transform().setPosition({0.5f, 0, 9});
    game::Life::inst->dead = true;
    w.frames(3);
    w.byId("respawn")->getComponent<game::Respawn>()->respawn();
    EXPECT_NEAR((wrench->transform().position() - Vec3{-1.3f, 1.1f, 6}).magnitude(), 0, 1e-4f);
    EXPECT_TRUE(mesh->enabled());
    EXPECT_TRUE(wrench->getComponent<platform::RigidBody>()->isKinematic);
}

}  // namespace
