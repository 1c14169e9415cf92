// The save slot: what saveGame writes and registers, how the first frame chooses between a
// first play and a continue, test mode, loading a registered checkpoint, the notice, and
// the rain switch.
#include "FlowFixture.h"
#include "game/flow/SaveGame.h"
#include "platform/Animation.h"
#include "platform/Particles.h"
#include "platform/UI.h"

namespace {

using namespace flowtest;

// Both the stored index and the slot's own are 4 before the save, so a -1 written through by
// mistake to either would show. The registry has to stay empty too: a save without an index has no
// key to register a place under.
TEST_F(Flow, SaveWithoutAnIndexWritesOnlyThePosition) {
    Prefs::setInt("checkpointIndex", 4);
    load();
    w.frame();
    // Set by hand because the first frame was a first play, which leaves the slot's index at 0
    // whatever the stored one says.
    slot()->currentCheckpointIndex = 4;
    place({0, -0.1f, 2});
    slot()->saveGame(-1);
    EXPECT_NEAR(Prefs::getFloat("playerZ"), 2.0f, 1e-4f);
    EXPECT_EQ(Prefs::getInt("checkpointIndex"), 4);
    EXPECT_EQ(slot()->currentCheckpointIndex, 4);
    EXPECT_TRUE(manager()->checkpointRegistry.empty());
}

// The second save replaces the registry entry instead of adding one: the size stays 1 while z goes
// from 2 to 3. The two log lines show that the repeat was carried out, not dropped as a duplicate.
TEST_F(Flow, SavingOneIndexTwiceKeepsTheSecondPlace) {
    load();
    w.frame();
    place({0, -0.1f, 2});
    slot()->saveGame(2);
    place({0, -0.1f, 3});
    slot()->saveGame(2);
    EXPECT_NEAR(Prefs::getFloat("playerZ"), 3.0f, 1e-4f);
    EXPECT_EQ(Prefs::getInt("checkpointIndex"), 2);
    EXPECT_NEAR(manager()->GetCheckpointPosition(2).z, 3.0f, 1e-4f);
    EXPECT_EQ(manager()->checkpointRegistry.size(), 1u);
    EXPECT_EQ(logCount("INFO Saved Game at checkpoint 2"), 2);
}

// Only "alreadyPlayed" = 1 continues; anything else is a first play at the level's start.
struct StartCase {
    const char* name;
    int alreadyPlayed;  // -1: missing
    // Whether the saved place and index are expected to be applied.
    bool loads;
};
class FirstFrame : public Flow, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FirstFrame, ContinuesOnlyWhenAGameWasStarted) {
    const StartCase c = GetParam();
    // The saved place (z 6, index 3) differs from the level's start (z 1, index 0), so the checks
    // below tell which path ran.
    Prefs::setFloat("playerX", 0);
    Prefs::setFloat("playerY", -0.1f);
    Prefs::setFloat("playerZ", 6);
    Prefs::setInt("checkpointIndex", 3);
    // For -1 the key is left out altogether, which is a different case from a stored 0.
    if (c.alreadyPlayed >= 0) Prefs::setInt("alreadyPlayed", c.alreadyPlayed);
    load();
    w.frame();
    EXPECT_TRUE(slot()->alreadyPlayed);
    EXPECT_EQ(slot()->textFadeInAnim, platform::Animator::hash("fadeIn"));
    EXPECT_EQ(Prefs::getInt("alreadyPlayed"), 1) << "marked either way";
    EXPECT_NEAR(playerAt().z, c.loads ? 6.0f : 1.0f, 1e-3f);
    EXPECT_EQ(slot()->currentCheckpointIndex, c.loads ? 3 : 0);
    EXPECT_EQ(logCount("INFO Loaded Game"), c.loads ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, FirstFrame,
                         ::testing::Values(StartCase{"Missing", -1, false},
                                           StartCase{"One", 1, true}, StartCase{"Two", 2, false},
                                           StartCase{"Zero", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flow, TestModeLoadsNothingAndSaysNothing) {
    load();
    w.frame();
    // Written after the first frame, so only the explicit loadGame below could bring the player to
    // 6; staying at 1 proves it did nothing.
    Prefs::setFloat("playerZ", 6);
    slot()->isTesting = true;
    slot()->loadGame();
    EXPECT_NEAR(playerAt().z, 1.0f, 1e-3f);
    EXPECT_EQ(logCount("INFO Loaded Game"), 0);
}

TEST_F(Flow, LoadingARegisteredCheckpointMovesThePlayerThere) {
    load();
    w.frame();
    // An index missing from the registry gives a warning and leaves the player where it stands.
    slot()->LoadCheckpointByIndex(5);
    EXPECT_EQ(logCount("WARNING Checkpoint 5 not found!"), 1);
    EXPECT_NEAR(playerAt().z, 1.0f, 1e-3f);

    manager()->RegisterCheckpoint(5, {0, -0.1f, 7});
    slot()->LoadCheckpointByIndex(5);
    EXPECT_NEAR(playerAt().z, 7.0f, 1e-3f);
    EXPECT_EQ(slot()->currentCheckpointIndex, 5);
    // The character controller has to be on again after the move, or the revived position could
    // not be walked away from.
    EXPECT_TRUE(game::Life::inst->controller->enabled());
    EXPECT_EQ(logCount("INFO Loaded checkpoint 5 at position (0.00, -0.10, 7.00)"), 1);
}

// Follows the notice over 3.3 s in all: partly faded in at 0.1 s, fully opaque at 1.3 s, gone
// again at 3.3 s.
TEST_F(Flow, ASaveShowsTheNoticeForAMoment) {
    load();
    w.frame();
    auto* text = w.byId("notice")->getComponent<platform::Text>();
    auto* anim = w.byId("notice")->getComponent<platform::Animator>();
    EXPECT_FLOAT_EQ(text->colour.a, 0);
    slot()->saveGame(-1);
    w.seconds(0.1f);
    EXPECT_GT(text->colour.a, 0.1f) << "fading in";
    EXPECT_LT(text->colour.a, 0.9f);
    w.seconds(1.2f);
    EXPECT_TRUE(anim->isInState(platform::Animator::hash("fadeIn")));
    EXPECT_FLOAT_EQ(text->colour.a, 1);
    w.seconds(2.0f);
    EXPECT_FALSE(anim->isInState(platform::Animator::hash("fadeIn")));
    EXPECT_FLOAT_EQ(text->colour.a, 0);
}

TEST_F(Flow, SaveBeforeTheFirstFrameStillShowsTheNotice) {
    load();
    // No frame has run since the load, so the notice must not depend on what the slot prepares in
    // its first one.
    slot()->saveGame(-1);  // e.g. a checkpoint entered in the scene's very first step
    w.seconds(1.2f);
    EXPECT_TRUE(w.byId("notice")->getComponent<platform::Animator>()->isInState(
        platform::Animator::hash("fadeIn")));
}

// playOnAwake is off in the scene, so only the switch can start the particles: rainInt 0 plays
// them, 1 leaves them stopped.
TEST(RainSwitch, PlaysUnlessStoppedForGood) {
    for (int rainInt : {0, 1}) {
        SCOPED_TRACE(rainInt);
        testing_support::TestWorld w;
        ASSERT_EQ(w.load(R"({"version": 1, "objects": [
          {"id": "rain", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]},
          {"id": "switch", "components": [{"type": "SaveGame", "fields": {"rain": {"ref": "rain"}, "rainInt": )" +
                         std::to_string(rainInt) + "}}]}]}"),
                  "");
        w.frames(2);
        EXPECT_EQ(game::SaveGame::inst.get(), w.byId("switch")->getComponent<game::SaveGame>());
        EXPECT_EQ(w.byId("rain")->getComponent<platform::ParticleSystem>()->isPlaying(),
                  rainInt == 0);
    }
}

}  // namespace
