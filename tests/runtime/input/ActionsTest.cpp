// The "Player" map of assets/input/PlayerInputs.json driven through the devices with
// explicit frame times (60 frames a second).
#include <functional>

#include "InputRig.h"

using inputtest::Rig;
using platform::Key;
using platform::Vec2;

namespace {

// Plays key and mouse events through a Rig and checks which phases the actions report and in which
// frame. Events are queued first and take effect in the next step, and the first step is frame 1.
// After record(), the log gathers lines such as "climb started @1", which only() filters and has()
// looks up. Other tests read values and states straight from the actions. The asset has to be
// enabled before its actions respond.
struct TapCase {
    int heldFrames;  // frames between press and release
    bool jumps;
};

class TapOnW : public ::testing::TestWithParam<TapCase> {};

// W drives two actions at once: climb performs on the press, jump waits to see whether the release
// comes in time.
TEST_P(TapOnW, ClimbsOnPressAndJumpsOnlyOnAQuickRelease) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::W, true);
    r.step();
    // The press frame is already the first held frame, so one fewer is stepped here. With 12 held
    // frames the press is at frame 1 and the release at 13, which is 12/60 = 0.2 s.
    r.steps(GetParam().heldFrames - 1);
    r.dev.queueKey(Key::W, false);
    r.step();
    const int release = 1 + GetParam().heldFrames;
    // Extra frames after the release, so that a late or repeated event would show up in the log.
    r.steps(3);

    EXPECT_EQ(r.only("climb performed"), std::vector<std::string>{"climb performed @1"});
    if (GetParam().jumps) {
        EXPECT_EQ(r.only("jump performed"),
                  std::vector<std::string>{"jump performed @" + std::to_string(release)});
        EXPECT_TRUE(r.only("jump canceled").empty());
    } else {
        EXPECT_TRUE(r.only("jump performed").empty());
        // Frame 13 is exactly 0.2 s after the press and still in time, so 14 is the first frame
        // past it, however long the key is held.
        ASSERT_EQ(r.only("jump canceled").size(), 1u);
        // Cancelled once the tap time has passed, before the release.
        EXPECT_EQ(r.only("jump canceled")[0], "jump canceled @14");
    }
    EXPECT_TRUE(r.has("jump started @1"));
}

// 0.2 s is the tap time: 12 frames is exactly 0.2 s and still a tap.
INSTANTIATE_TEST_SUITE_P(Durations, TapOnW,
                         ::testing::Values(TapCase{1, true}, TapCase{5, true}, TapCase{12, true},
                                           TapCase{13, false}, TapCase{40, false}));

TEST(UpArrow, ClimbsOnPressAndIsCancelledOnRelease) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::UpArrow, true);
    r.step();
    r.steps(30);
    r.dev.queueKey(Key::UpArrow, false);
    r.step();
    // Press at 1, thirty more frames up to 31, then the release at 32.
    EXPECT_EQ(r.only("climb"), (std::vector<std::string>{"climb started @1", "climb performed @1",
                                                         "climb canceled @32"}));
    EXPECT_TRUE(r.only("jump performed").empty());
}

// One click on one of the controls bound to both Pull and pulloff.
struct PullCase {
    const char* control;  // "mouse", "leftCtrl", "rightCtrl"
    int heldFrames;
    int pullAfter;  // frames after the press at which Pull is performed; 0: never
};

class PullClick : public ::testing::TestWithParam<PullCase> {};

TEST_P(PullClick, HoldsForPullAndReleasesForPulloff) {
    const PullCase& c = GetParam();
    Rig r;
    r.asset->enable();
    r.record();
    // Queues the same press or release for whichever control the row names, so one test body
    // serves all three.
    auto set = [&](bool down) {
        std::string_view ctl = c.control;
        if (ctl == "mouse")
            r.dev.queueMouseButton(platform::kMouseLeft, down);
        else
            r.dev.queueKey(ctl == "leftCtrl" ? Key::LeftCtrl : Key::RightCtrl, down);
    };
    set(true);
    r.step();
    r.steps(c.heldFrames - 1);
    set(false);
    r.step();
    r.steps(2);
    const int release = 1 + c.heldFrames;

    std::vector<std::string> expected;
    // Order matters: Pull comes before pulloff even when both fall in one frame. A mouse click of
    // 6 frames expects both at frame 7; one of 30 frames expects Pull at 7 and pulloff at 31.
    if (c.pullAfter) expected.push_back("Pull performed @" + std::to_string(1 + c.pullAfter));
    expected.push_back("pulloff performed @" + std::to_string(release));
    // Collects the performed lines of all logged actions, so an unexpected one from another action
    // fails the comparison as well.
    std::vector<std::string> performed;
    for (const auto& l : r.log)
        if (l.find(" performed ") != std::string::npos) performed.push_back(l);
    EXPECT_EQ(performed, expected);
    // Pull is cancelled on release in both cases, whether or not the hold time was reached.
    EXPECT_TRUE(r.has("Pull canceled @" + std::to_string(release)));
}

// 0.1 s is six frames: a click of exactly 0.1 s pulls.
INSTANTIATE_TEST_SUITE_P(Clicks, PullClick,
                         ::testing::Values(PullCase{"mouse", 3, 0}, PullCase{"mouse", 5, 0},
                                           PullCase{"mouse", 6, 6}, PullCase{"mouse", 30, 6},
                                           PullCase{"leftCtrl", 2, 0}, PullCase{"leftCtrl", 20, 6},
                                           PullCase{"rightCtrl", 4, 0},
                                           PullCase{"rightCtrl", 8, 6}));

struct MoveCase {
    std::vector<Key> held;
    float x;
};

class Movement : public ::testing::TestWithParam<MoveCase> {};

// Keys are queued together and read after a single step, so only the combined state counts, not
// the order of pressing.
TEST_P(Movement, ReadsTheHeldKeysWithYAlwaysZero) {
    Rig r;
    r.asset->enable();
    for (Key k : GetParam().held) r.dev.queueKey(k, true);
    r.step();
    const Vec2 v = r.action("movement").readValue<Vec2>();
    EXPECT_FLOAT_EQ(v.x, GetParam().x);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
}

// Opposite keys of a composite add up to 0, as A and D give -1 + 1. The up and down keys add
// nothing to x and leave y at 0, since movement has only left and right parts.
INSTANTIATE_TEST_SUITE_P(
    Keys, Movement,
    ::testing::Values(MoveCase{{}, 0}, MoveCase{{Key::A}, -1}, MoveCase{{Key::D}, 1},
                      MoveCase{{Key::LeftArrow}, -1}, MoveCase{{Key::RightArrow}, 1},
                      MoveCase{{Key::A, Key::D}, 0}, MoveCase{{Key::LeftArrow, Key::RightArrow}, 0},
                      MoveCase{{Key::UpArrow}, 0}, MoveCase{{Key::DownArrow}, 0},
                      MoveCase{{Key::W, Key::S}, 0}, MoveCase{{Key::D, Key::UpArrow}, 1},
                      // One composite cancels to 0, the other still moves: the larger wins.
                      MoveCase{{Key::A, Key::D, Key::RightArrow}, 1}));

// Only changes are queued; a key counts as held until its release is sent. The held sets are A,
// then A and D, then D, then none, giving -1, 0, 1 and 0.
TEST(Movement, FollowsKeysAsTheyChange) {
    Rig r;
    r.asset->enable();
    platform::InputAction& move = r.action("movement");
    r.dev.queueKey(Key::A, true);
    r.step();
    EXPECT_FLOAT_EQ(move.readValue<Vec2>().x, -1);
    r.dev.queueKey(Key::D, true);
    r.step();
    EXPECT_FLOAT_EQ(move.readValue<Vec2>().x, 0);
    r.dev.queueKey(Key::A, false);
    r.step();
    EXPECT_FLOAT_EQ(move.readValue<Vec2>().x, 1);
    r.dev.queueKey(Key::D, false);
    r.step();
    EXPECT_FLOAT_EQ(move.readValue<Vec2>().x, 0);
    // With no key held the action is back to waiting for input, though still enabled.
    EXPECT_EQ(move.phase(), platform::ActionPhase::Waiting);
}

TEST(Interact, IsTriggeredOnlyInThePressFrame) {
    Rig r;
    r.asset->enable();
    platform::InputAction& interact = r.action("interact");
    r.dev.queueKey(Key::E, true);
    r.step();
    EXPECT_TRUE(interact.triggered());
    EXPECT_TRUE(interact.wasPerformedThisFrame());
    EXPECT_TRUE(interact.wasPressedThisFrame());
    // A step without new events: the key is still down, but the trigger belongs to the press frame
    // alone.
    r.step();
    EXPECT_FALSE(interact.triggered());
    EXPECT_TRUE(interact.isPressed());
    r.dev.queueKey(Key::E, false);
    r.step();
    EXPECT_FALSE(interact.triggered());
    EXPECT_TRUE(interact.wasReleasedThisFrame());
}

// Both events are handled in turn within one step. Looking only at the key's state at the end of
// the frame would miss the press altogether.
TEST(Interact, DownAndUpInOneFramePerformsAndCancels) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::E, true);
    r.dev.queueKey(Key::E, false);
    r.step();
    EXPECT_EQ(r.only("interact"),
              (std::vector<std::string>{"interact started @1", "interact performed @1",
                                        "interact canceled @1"}));
    // Triggered lasts for the whole frame, even though the action has already been cancelled in
    // it.
    EXPECT_TRUE(r.action("interact").triggered());
}

TEST(Disable, CancelsWhatIsInProgressReadsZeroAndReportsNothing) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::LeftCtrl, true);
    r.dev.queueKey(Key::D, true);
    r.step();
    ASSERT_TRUE(r.has("Pull started @1"));
    // Disabling reports the cancellations at once, without waiting for a step, so they carry the
    // number of the last frame, 1.
    r.asset->disable();
    EXPECT_TRUE(r.has("Pull canceled @1"));
    EXPECT_TRUE(r.has("movement canceled @1"));
    const std::size_t logged = r.log.size();

    r.steps(10);  // the hold time passes while disabled
    r.dev.queueKey(Key::LeftCtrl, false);
    // E goes down while everything is disabled and stays down, which sets up the check after
    // enabling again.
    r.dev.queueKey(Key::E, true);
    r.step();
    EXPECT_EQ(r.log.size(), logged);
    EXPECT_EQ(r.action("movement").readValue<Vec2>(), Vec2(0, 0));
    EXPECT_FALSE(r.action("interact").triggered());
    EXPECT_EQ(r.action("Pull").phase(), platform::ActionPhase::Disabled);

    // Enabled again: movement follows the key still held; E, held since before, is no press.
    r.asset->findActionMap("Player")->enable();
    r.step();
    EXPECT_FLOAT_EQ(r.action("movement").readValue<Vec2>().x, 1);
    EXPECT_FALSE(r.action("interact").triggered());
    // Movement reads 1 again, yet nothing was logged for it or for any other action in this step.
    EXPECT_EQ(r.log.size(), logged);
}

TEST(Disable, SingleActionLeavesTheOthersRunning) {
    Rig r;
    r.asset->enable();
    r.action("jump").disable();
    // With one action off, the map no longer counts as enabled, while the asset still does because
    // other actions are running.
    EXPECT_FALSE(r.asset->findActionMap("Player")->enabled());
    EXPECT_TRUE(r.asset->enabled());
    r.record();
    // W is bound to both jump and climb, so a single key shows that one is silent and the other
    // still works.
    r.dev.queueKey(Key::W, true);
    r.step();
    r.dev.queueKey(Key::W, false);
    r.step();
    EXPECT_TRUE(r.only("jump").empty());
    EXPECT_EQ(r.only("climb performed").size(), 1u);
}

TEST(Instances, EnablingOneLeavesAnotherDisabled) {
    Rig r;
    // The copy has actions of its own with their own state, reading the same devices.
    std::unique_ptr<platform::InputActionAsset> other = r.asset->clone();
    r.asset->enable();
    EXPECT_FALSE(other->enabled());
    r.dev.queueKey(Key::E, true);
    r.step();
    EXPECT_TRUE(r.action("interact").triggered());
    EXPECT_FALSE(other->findAction("interact")->triggered());
    // Membership goes by the action object, not by its name: both assets have an "interact".
    EXPECT_FALSE(other->contains(&r.action("interact")));
    EXPECT_TRUE(r.asset->contains(&r.action("interact")));
}

TEST(Instances, DestroyingAnEnabledInstanceUnregistersIt) {
    Rig r;
    const std::size_t before = runtime::ActionSystem::get().enabledCount();
    {
        std::unique_ptr<runtime::ActionAsset> temp = r.asset->instantiate();
        temp->enable();
        // The count is of single actions, and the map has seven.
        EXPECT_EQ(runtime::ActionSystem::get().enabledCount(), before + 7);
    }
    // The asset went out of scope while still enabled, so its destructor has to take the actions
    // off the list.
    EXPECT_EQ(runtime::ActionSystem::get().enabledCount(), before);
    r.dev.queueKey(Key::E, true);
    r.step();  // would touch the freed actions if they were still listed
}

// Names match regardless of case, with or without the map in front. A name that is unknown, in the
// wrong map or empty gives null.
TEST(Lookup, FindsByNameOrMapPathAndNeverFails) {
    Rig r;
    platform::InputAction* jump = r.asset->findAction("jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(r.asset->findAction("Player/jump"), jump);
    EXPECT_EQ(r.asset->findAction("JUMP"), jump);
    EXPECT_EQ(r.asset->findAction("fire"), nullptr);
    EXPECT_EQ(r.asset->findAction("Other/jump"), nullptr);
    EXPECT_EQ(r.asset->findAction(""), nullptr);
    // Starts as a valid pointer, so the check after the failed look-up proves that it is set to
    // null and not left alone.
    platform::InputAction* out = jump;
    EXPECT_FALSE(r.asset->tryFindAction("fire", out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(r.asset->tryFindAction("interact", out));
    EXPECT_EQ(&out->actionMap(), r.asset->findActionMap("Player"));

    // Actions keep the order of the asset, the same order that the bindings' action indexes refer
    // to.
    const char* order[] = {"movement", "jump", "climb", "Pull", "pulloff", "onCrounch", "interact"};
    platform::InputActionMap& map = r.asset->map(0);
    ASSERT_EQ(map.actionCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(map.action(i).name(), order[i]);
}

TEST(Crouch, SAndDownArrowPerformOnPress) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::S, true);
    r.step();
    // One key is released and the other pressed in the same frame. The second press must still
    // perform, although the action had a key down in the frame before.
    r.dev.queueKey(Key::S, false);
    r.dev.queueKey(Key::DownArrow, true);
    r.step();
    EXPECT_EQ(r.only("onCrounch performed"),
              (std::vector<std::string>{"onCrounch performed @1", "onCrounch performed @2"}));
}

// ---------------------------------------------------------------------------------------
TEST(ActionEvent, CallsInOrderAndSurvivesChangesFromInsideACallback) {
    platform::ActionEvent ev;
    std::vector<int> calls;
    // The ids are declared ahead because the callbacks capture them by reference and use them only
    // once invoke runs, when all are assigned.
    platform::ActionEvent::Id b = 0, c = 0, d = 0;
    ev.subscribe([&](const platform::InputActionContext&) { calls.push_back(1); });
    b = ev.subscribe([&](const platform::InputActionContext&) {
        calls.push_back(2);
        // The callback goes on using its captures after removing itself, so the event must keep it
        // alive until it returns.
        ev.unsubscribe(b);
        ev.unsubscribe(c);
        d = ev.subscribe([&](const platform::InputActionContext&) { calls.push_back(4); });
    });
    c = ev.subscribe([&](const platform::InputActionContext&) { calls.push_back(3); });
    ev.invoke({});
    // The third subscriber was removed before its turn and is skipped; the one added during the
    // call has to wait for the next invoke.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    ev.invoke({});
    EXPECT_EQ(calls, (std::vector<int>{1, 4}));
    EXPECT_EQ(ev.size(), 2u);
    // An id that has already been removed is reported as false and does no harm to the others.
    EXPECT_FALSE(ev.unsubscribe(b));
    EXPECT_TRUE(ev.unsubscribe(d));
}

TEST(ActionEvent, ASubscriberMayDisableTheActionMidFrame) {
    Rig r;
    r.asset->enable();
    platform::InputAction& climb = r.action("climb");
    int performed = 0;
    // Started comes before performed for the same press, so disabling here has to stop the second
    // report. It also empties the list of enabled actions while the frame is being processed, with
    // E still queued.
    climb.started().subscribe([&](const platform::InputActionContext&) { r.asset->disable(); });
    climb.performed().subscribe([&](const platform::InputActionContext&) { ++performed; });
    r.dev.queueKey(Key::W, true);
    r.dev.queueKey(Key::E, true);
    r.step();
    EXPECT_EQ(performed, 0);
    EXPECT_FALSE(r.asset->enabled());
    EXPECT_EQ(runtime::ActionSystem::get().enabledCount(), 0u);
}

TEST(Context, CarriesValueInteractionAndTimes) {
    Rig r;
    r.asset->enable();
    std::vector<platform::InputActionContext> seen;
    // Contexts are copied out of the callbacks and read after later frames, so they must hold
    // their values themselves.
    r.action("Pull").performed().subscribe(
        [&](const platform::InputActionContext& c) { seen.push_back(c); });
    r.action("movement").performed().subscribe([&](const platform::InputActionContext& c) {
        seen.push_back(c);
    });
    r.dev.queueKey(Key::A, true);
    r.dev.queueMouseButton(platform::kMouseLeft, true);
    r.step();
    const double pressed = r.now;
    r.steps(6);
    // Movement performs in the press frame and Pull six frames later, so movement is entry 0
    // although it was subscribed second.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].readValue<Vec2>(), Vec2(-1, 0));
    EXPECT_EQ(seen[0].interaction, "");
    EXPECT_EQ(seen[1].interaction, "Hold");
    EXPECT_TRUE(seen[1].readValueAsButton());
    EXPECT_FLOAT_EQ(seen[1].readValue<float>(), 1.0f);
    // The start time is that of the press, not of the moment the hold was reached; the 0.1 s
    // between them is the duration.
    EXPECT_DOUBLE_EQ(seen[1].startTime, pressed);
    EXPECT_NEAR(seen[1].duration(), 0.1, 1e-4);
}

}  // namespace
