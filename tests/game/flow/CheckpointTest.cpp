// The checkpoint registry, its start-of-scene switches, the checkpoint volumes and the four
// debugging keys.
#include "FlowFixture.h"

namespace {

using namespace flowtest;
using game::CheckpointManager;

TEST_F(Flow, RegistryKeepsEveryIndexAndUpdatesARepeatedOne) {
    load();
    w.frame();
    CheckpointManager* m = manager();
    // Index 3 goes in between the two registrations of 2, so the update has to find its entry by
    // index and cannot just change the latest one. The second position, z 5, replaces z 4.
    m->RegisterCheckpoint(2, {0, 0, 4});
    m->RegisterCheckpoint(3, {0, 0, 9});
    m->RegisterCheckpoint(2, {0, 0, 5});
    EXPECT_TRUE(m->HasCheckpoint(2));
    EXPECT_TRUE(m->HasCheckpoint(3));
    EXPECT_EQ(m->GetCheckpointPosition(2), Vec3(0, 0, 5));
    EXPECT_EQ(logCount("INFO CheckpointManager: Registered checkpoint 2 at (0.00, 0.00, 4.00)"), 1);
    EXPECT_EQ(logCount("INFO CheckpointManager: Updated checkpoint 2 at (0.00, 0.00, 5.00)"), 1);

    // An index never reached: the zero position after its warning.
    EXPECT_FALSE(m->HasCheckpoint(7));
    // Zero is also a possible position, so a caller that needs to tell "not reached" from "reached
    // at the origin" has to ask HasCheckpoint first.
    EXPECT_EQ(m->GetCheckpointPosition(7), Vec3::zero());
    EXPECT_EQ(logCount("WARNING CheckpointManager: Checkpoint 7 not found in registry!"), 1);

    m->ClearRegistry();
    EXPECT_FALSE(m->HasCheckpoint(2));
    EXPECT_EQ(logCount("INFO CheckpointManager: Cleared checkpoint registry"), 1);
}

TEST_F(Flow, ASecondManagerRemovesItselfAndTheFirstStays) {
    load(
        "{}",
        R"(, {"id": "manager2", "name": "Second", "components": [{"type": "CheckpointManager"}]})");
    // Neither check waits for a frame: the duplicate removes itself while the scene loads, so the
    // instance never changes hands.
    EXPECT_EQ(manager(), w.byId("manager")->getComponent<CheckpointManager>());
    EXPECT_EQ(w.byId("manager2"), nullptr) << "its scene object is gone";
}

TEST_F(Flow, ClearOnStartDeletesThePositionButKeepsTheCheckpointIndex) {
    // A saved game at z 6, written before the load because the scene's first frame is when it is
    // read or cleared.
    Prefs::setFloat("playerZ", 6);
    Prefs::setInt("alreadyPlayed", 1);
    Prefs::setInt("checkpointIndex", 3);
    load(R"({"clearOnStart": true})");
    w.frame();
    for (const char* k : {"playerX", "playerY", "playerZ"}) EXPECT_FALSE(Prefs::hasKey(k)) << k;
    EXPECT_EQ(Prefs::getInt("checkpointIndex"), 3);
    EXPECT_EQ(logCount("INFO CheckpointManager: Cleared all checkpoints on start"), 1);
    // The manager's first frame runs before the slot's: the slot finds no saved game, starts
    // a first play at the level's start and marks it.
    EXPECT_NEAR(playerAt().z, 1.0f, 1e-4f);
    EXPECT_EQ(Prefs::getInt("alreadyPlayed"), 1);
    EXPECT_EQ(logCount("INFO Loaded Game"), 0);
}

TEST_F(Flow, DisabledLoadingHoldsForTheSlotsOwnFirstFrame) {
    Prefs::setFloat("playerZ", 6);
    Prefs::setInt("alreadyPlayed", 1);
    load(R"({"disableCheckpointLoading": true})");
    w.frame();
    EXPECT_TRUE(slot()->isTesting);
    // Three outcomes can be told apart by z: 6 would be the saved game, 1 the start of a first
    // play, and 0 is the scene's own placement. Staying at 0 means the slot did neither.
    EXPECT_NEAR(playerAt().z, 0.0f, 1e-4f) << "where the scene put it";
    EXPECT_EQ(logCount("INFO Loaded Game"), 0);
    EXPECT_EQ(logCount("INFO CheckpointManager: Checkpoint loading disabled (isTesting = true)"),
              1);

    manager()->SetCheckpointLoadingEnabled(true);
    // The slot's flag is the inverse of the argument: enabling loading turns isTesting off.
    EXPECT_FALSE(slot()->isTesting);
    EXPECT_EQ(logCount("INFO CheckpointManager: Checkpoint loading enabled"), 1);
}

TEST_F(Flow, WalkingIntoACheckpointSavesUnderItsIndex) {
    load();
    w.frame();
    place({0, -0.1f, 3.5f});
    w.frames(3);
    EXPECT_EQ(Prefs::getInt("checkpointIndex"), 1);
    EXPECT_NEAR(Prefs::getFloat("playerZ"), 3.5f, 0.01f);
    EXPECT_TRUE(manager()->HasCheckpoint(1));
    EXPECT_EQ(slot()->currentCheckpointIndex, 1);
    // At least one rather than exactly one, because the player has two colliders and each may set
    // the volume off.
    EXPECT_GE(logCount("INFO Saved Game at checkpoint 1"), 1);
}

TEST_F(Flow, OnlyThePlayerSetsACheckpointOff) {
    // The crate lies at z 3.5, where the player in the test above sets the checkpoint off. It has
    // a body and a collider, so only its not being the player can keep the checkpoint silent.
    load(
        R"({})",
        R"(, {"id": "crate", "name": "Crate", "tag": "box", "transform": {"position": [0, 0.5, 3.5]},
      "components": [{"type": "RigidBody", "fields": {"mass": 5}}, {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.8]}}]})");
    w.frames(5);
    EXPECT_FALSE(Prefs::hasKey("checkpointIndex"));
    EXPECT_FALSE(manager()->HasCheckpoint(1));
}

TEST_F(Flow, DebugKeysSaveLoadClearAndReset) {
    load();
    w.frame();
    place({0, -0.1f, 2.5f});
    key(platform::Key::F5);  // saves without an index
    EXPECT_NEAR(Prefs::getFloat("playerZ"), 2.5f, 0.01f);
    // -1 stands for "no index": it appears in the log line, but neither the saved index nor the
    // registry takes it, so a manual save cannot pass for a reached checkpoint.
    EXPECT_FALSE(Prefs::hasKey("checkpointIndex"));
    EXPECT_FALSE(manager()->HasCheckpoint(-1));
    EXPECT_EQ(logCount("INFO Saved Game at checkpoint -1"), 1);
    EXPECT_EQ(logCount("INFO CheckpointManager: Saved checkpoint at position (0.00, -0.10, 2.50)"),
              1);

    // Well away from the saved 2.5, so that the load has a distance to cover and doing nothing
    // would fail.
    place({0, -0.1f, 7});
    key(platform::Key::F9);
    EXPECT_NEAR(playerAt().z, 2.5f, 0.01f);
    EXPECT_TRUE(game::Life::inst->controller->enabled()) << "the mover is back on";
    EXPECT_EQ(logCount("INFO CheckpointManager: Loaded checkpoint at position (0.00, -0.10, 2.50)"),
              1);

    key(platform::Key::F10);
    for (const char* k : {"playerX", "playerY", "playerZ", "alreadyPlayed"})
        EXPECT_FALSE(Prefs::hasKey(k)) << k;
    EXPECT_EQ(logCount("INFO CheckpointManager: Cleared all checkpoint data"), 1);

    // Nothing saved now: loading only says so.
    place({0, -0.1f, 6});
    key(platform::Key::F9);
    EXPECT_NEAR(playerAt().z, 6.0f, 0.05f);
    EXPECT_EQ(logCount("WARNING CheckpointManager: No checkpoint saved!"), 1);

    // The reset needs no saved data: F10 has just removed it, and the player still goes from 6 to
    // the level's start at z 1.
    key(platform::Key::F11);
    EXPECT_NEAR(playerAt().z, 1.0f, 0.05f);
    EXPECT_EQ(
        logCount("INFO CheckpointManager: Reset player to starting position (0.00, -0.10, 1.00)"),
        1);
}

TEST_F(Flow, SetCheckpointPositionMarksAGameStarted) {
    load();
    w.frame();
    // The player is nowhere near this point, so reading it back shows that the argument is stored
    // and not the player's own position.
    manager()->SetCheckpointPosition({1, 2, 3});
    EXPECT_EQ(manager()->GetLastCheckpointPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(Prefs::getInt("alreadyPlayed"), 1);
    EXPECT_EQ(logCount("INFO CheckpointManager: Set checkpoint to position (1.00, 2.00, 3.00)"), 1);
}

// Without a player or a save slot the debugging operations warn and change nothing.
TEST(CheckpointManagerAlone, MissingCollaboratorsOnlyWarn) {
    game_log::GateReset gate;
    testing_support::TestWorld w;
    // This test does not use the Flow fixture, so it empties the saved values itself; a playerX
    // left by an earlier test would fail the last check.
    Prefs::deleteAll();
    game::DebugManager::EnableDebugLogs(true);
    ASSERT_EQ(
        w.load(
            R"({"version": 1, "objects": [{"id": "m", "components": [{"type": "CheckpointManager"}]}]})"),
        "");
    w.frame();
    CheckpointManager* m = CheckpointManager::inst;
    m->SaveCurrentPosition();
    m->LoadLastCheckpoint();
    m->ResetToStartingPosition();
    m->SetCheckpointLoadingEnabled(false);
    const auto lines = game_log::messages(w);
    // Four calls give three warnings: saving and resetting miss the player, loading misses the
    // save slot, and switching loading off says nothing. Comparing the whole list also fixes the
    // order and rules out any other message.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"WARNING CheckpointManager: Player not found!",
                                        "WARNING CheckpointManager: Save/Load system not found!",
                                        "WARNING CheckpointManager: Player not found!"}));
    EXPECT_FALSE(Prefs::hasKey("playerX"));
}

}  // namespace
