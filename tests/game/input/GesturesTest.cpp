// The gesture recognizer: scripted finger and mouse sequences and the events each must and
// must not fire.
#include <gtest/gtest.h>

#include <algorithm>

#include "TouchRig.h"
#include "game/debug/DebugManager.h"

using namespace touchtest;

namespace {

// One row of the recognizer table. The script is played into a fresh rig, whose recorded events,
// with repeated movement values folded together, must equal the fires list in length and order. A
// row therefore fails on an extra event as well as on a missing or late one, so a change to a
// threshold or a timing usually shows up as a different frame number here.
struct GestureCase {
    const char* name;
    // The surroundings the recognizer finds, which decide what one and the same gesture means. A
    // tap lifted on frame 4 gives interact@8 with no flags but fire@8 with the gun or the wrench
    // out, and an upward swipe gives climb instead of jump when either climbing flag is set.
    // Climbing has no cooldown: swipes lifted on frames 3 and 6 both climb, whereas the second
    // jump would be lost.
    Flags flags;
    // Bars separate frames, counted from 1, and wN lets N frames pass, so "d0@100,100 | w2 |
    // u0@102,101" lands on frame 1 and lifts on frame 4. The letters d, m and u put down, move and
    // lift the finger whose number follows; md, mm and mu do the same with the mouse button.
    // Several steps between two bars share a frame, off and on switch the recognizer, and y grows
    // upwards.
    const char* script;
    // Every event fired, in order, repeats of a movement value merged; "name@frame" also checks the
    // frame.
    std::vector<std::string> fires;
    // Named for emphasis: the sequence above already leaves no room for them.
    std::vector<std::string> never;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// GestureCase; elsewhere a failure would print the raw bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.name;
}

class Gestures : public ::testing::TestWithParam<GestureCase> {};

// Compares the whole sequence rather than searching for the wanted events, which is what makes a
// gesture that fires twice, or two events in the wrong order, a failure.
TEST_P(Gestures, FireExactlyTheseEvents) {
    const GestureCase& c = GetParam();
    // The rig is built for each row, so a cooldown, a pending tap or a held finger cannot leak
    // from one case into the next.
    TouchRig rig(c.flags);
    rig.run(c.script);
    // A drag fires its movement value again on each update, so the raw list depends on how long
    // the script waits. Folding the repeats leaves the frame of the first one: a drag that starts
    // on frame 2 and goes on to frame 4 is the single entry move+1@2. Another event in between
    // ends the run, which is why a jump in mid-drag is followed by a second move+1.
    const std::vector<std::string> got = rig.merged();
    // This must be an ASSERT: the loop below indexes c.fires by the position in got, so a longer
    // result would read past its end. The message prints the unmerged events, which show the
    // repeats too.
    ASSERT_EQ(got.size(), c.fires.size()) << ::testing::PrintToString(rig.events);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(matches(got[i], c.fires[i]))
            << "event " << i << ": got " << got[i] << ", want " << c.fires[i] << "\n"
            << ::testing::PrintToString(rig.events);
    // Looks in the raw events by name, whatever their frame; an empty list checks nothing more.
    for (const auto& n : c.never) EXPECT_EQ(rig.count(n), 0) << n;
}

// With no flag set, a tap means interact and an upward swipe means jump. Jumps then have a
// cooldown: after a jump on frame 3, a swipe lifted on frame 6 is lost, while one lifted on frame
// 12 jumps again.
const Flags kNone{};
// Both flags are needed for the grabbing rows; with grounded alone a finger held for 8 frames
// grabs nothing. Once the crate is held, a far smaller drag counts: 15 units to the right already
// gives move+1 and coming back to within 5 gives move0, while a free drag does not move at 20
// units from where it began.
const Flags kBesideCrate{.pullable = true, .grounded = true};

// Most rows pin a limit by sitting on either side of it. A tap waits to see whether a second
// finger joins it: lifted on frame 4 it fires on frame 8. Two fingers lifted on frames 3 and 5
// swap at once on frame 5, but lifts on frames 3 and 8 are two taps, because the first was settled
// on frame 7. Two mouse clicks lifted on frames 2 and 4 are just as close and still never swap,
// since both come from finger 0.
INSTANTIATE_TEST_SUITE_P(
    Recognizer, Gestures,
    ::testing::Values(
        // Drag to move.
        GestureCase{"drag_right_back_within_then_left_then_lift",
                    kNone,
                    "d0@100,100 | m0@151,100 | w2 | m0@120,100 | w2 | m0@40,100 | w1 | u0@40,100",
                    {"move+1@2", "move-1@8", "move0@10"},
                    {"jump", "crouch", "interact"}},
        GestureCase{"vertical_during_drag_jumps_once_and_drag_goes_on",
                    kNone,
                    "d0@100,100 | m0@160,100 | m0@170,190 | w1 | m0@175,100 | m0@170,200 | w1 | "
                    "u0@170,200",
                    {"move+1@2", "jump@3", "move+1@5", "move0@8"},
                    {"crouch"}},
        GestureCase{"movement_swipe_never_grabs",
                    kBesideCrate,
                    "d0@100,100 | m0@160,100 | m0@105,100 | w8 | u0@105,100",
                    {"move+1", "move0"},
                    {"grab", "release"}},
        GestureCase{"primary_role_passes_to_second_finger",
                    kNone,
                    "d0@100,100 | d1@300,100 | w8 | u0@100,100 | m1@360,100 | w1 | u1@360,100",
                    {"move+1@12", "move0@14"},
                    {"interact"}},
        // Vertical swipes.
        GestureCase{"upward_swipe_jumps_on_release",
                    kNone,
                    "d0@100,100 | m0@100,130 | m0@100,160 | u0@100,160",
                    {"jump@4"},
                    {"interact"}},
        GestureCase{"slow_upward_swipe_does_nothing",
                    kNone,
                    "d0@100,100 | m0@100,160 | w14 | u0@100,160",
                    {},
                    {"jump", "interact"}},
        GestureCase{"second_swipe_inside_jump_cooldown_is_lost",
                    kNone,
                    "d0@100,100 | m0@100,160 | u0@100,160 | d1@300,100 | m1@300,160 | u1@300,160",
                    {"jump@3"},
                    {}},
        GestureCase{"swipe_after_jump_cooldown_jumps_again",
                    kNone,
                    "d0@100,100 | m0@100,160 | u0@100,160 | w6 | d1@300,100 | m1@300,160 | "
                    "u1@300,160",
                    {"jump@3", "jump@12"},
                    {}},
        GestureCase{"climb_detector_climbs_with_no_cooldown",
                    {.climbDetected = true},
                    "d0@100,100 | m0@100,160 | u0@100,160 | d1@300,100 | m1@300,160 | u1@300,160",
                    {"climb@3", "climb@6"},
                    {"jump"}},
        GestureCase{"climbable_object_climbs",
                    {.climable = true},
                    "d0@100,100 | m0@100,130 | m0@100,160 | u0@100,160",
                    {"climb@4"},
                    {"jump"}},
        GestureCase{"downward_swipe_crouches",
                    kNone,
                    "d0@100,100 | m0@100,40 | u0@100,40",
                    {"crouch@3"},
                    {"jump"}},
        GestureCase{"exact_diagonal_up_right_jumps",
                    kNone,
                    "d0@100,100 | u0@160,160",
                    {"jump@2"},
                    {"move+1"}},
        GestureCase{"exact_diagonal_up_left_jumps",
                    kNone,
                    "d0@100,100 | u0@40,160",
                    {"jump@2"},
                    {"move-1"}},
        GestureCase{"exact_diagonal_down_right_crouches",
                    kNone,
                    "d0@100,100 | u0@160,40",
                    {"crouch@2"},
                    {"move+1"}},
        GestureCase{"exact_diagonal_down_left_crouches",
                    kNone,
                    "d0@100,100 | u0@40,40",
                    {"crouch@2"},
                    {"move-1"}},
        GestureCase{"second_finger_swipe_up_jumps_at_once_during_drag",
                    kNone,
                    "d0@100,100 | m0@160,100 | d1@300,100 | m1@300,130 | m1@300,160 | w1 | "
                    "u1@300,160 | u0@160,100",
                    {"move+1@2", "jump@5", "move+1@6", "move0@8"},
                    {}},
        GestureCase{"third_finger_swipes_only_on_release",
                    kNone,
                    "d0@100,100 | d1@300,100 | d2@500,100 | m2@500,160 | w1 | u2@500,160",
                    {"jump@6"},
                    {}},
        // Flicks.
        GestureCase{"flick_of_second_finger_moves_until_next_movement_event",
                    kNone,
                    "d0@100,100 | d1@300,100 | m1@330,100 | m1@370,100 | u1@370,100 | w8 | "
                    "u0@100,100 | w6 | d2@100,100 | m2@40,100 | u2@40,100",
                    {"move+1@5", "move-1", "move0"},
                    {"interact"}},
        // Taps.
        GestureCase{"tap_interacts_first_frame_after_window",
                    kNone,
                    "d0@100,100 | w2 | u0@102,101 | w5",
                    {"interact@8"},
                    {"fire"}},
        GestureCase{"tap_with_gun_out_fires",
                    {.gun = true},
                    "d0@100,100 | w2 | u0@102,101 | w5",
                    {"fire@8"},
                    {"interact"}},
        GestureCase{"tap_with_wrench_out_fires",
                    {.wrench = true},
                    "d0@100,100 | w2 | u0@102,101 | w5",
                    {"fire@8"},
                    {"interact"}},
        GestureCase{"two_fingers_tapping_close_swap_once",
                    kNone,
                    "d0@100,100 | d1@300,100 | u0@100,100 | w1 | u1@300,100 | w6",
                    {"swap@5"},
                    {"interact", "fire"}},
        GestureCase{"two_fingers_tapping_apart_make_two_taps",
                    kNone,
                    "d0@100,100 | d1@300,100 | u0@100,100 | w4 | u1@300,100 | w6",
                    {"interact@7", "interact@12"},
                    {"swap"}},
        GestureCase{"disabled_recognizer_keeps_pending_tap",
                    kNone,
                    "d0@100,100 | u0@100,100 | off | w6 | on",
                    {"interact@10"},
                    {}},
        // Hold to grab.
        GestureCase{"hold_grabs_drag_pushes_return_stops_lift_releases",
                    kBesideCrate,
                    "d0@100,100 | w6 | m0@115,100 | w1 | m0@105,100 | w1 | u0@105,100",
                    {"grab", "move+1@8", "move0@10", "release@12"},
                    {"interact"}},
        GestureCase{"grab_lifted_within_tap_time_is_no_tap",
                    kBesideCrate,
                    "d0@100,100 | w6 | u0@100,100 | w6",
                    {"grab", "release@8"},
                    {"interact"}},
        GestureCase{"hold_without_crate_does_not_grab",
                    {.grounded = true},
                    "d0@100,100 | w8 | u0@100,100",
                    {},
                    {"grab"}},
        GestureCase{"second_finger_drags_while_first_grabs",
                    kBesideCrate,
                    "d0@100,100 | w7 | d1@300,100 | m1@320,100 | m1@360,100 | u1@360,100 | w1 | "
                    "u0@100,100",
                    {"grab", "move+1@10", "move0@12", "release@14"},
                    {"interact"}},
        // Fingers the engine stops reporting, and the recognizer switched off meanwhile.
        GestureCase{"finger_lifted_while_disabled_is_ended_at_last_position",
                    kNone,
                    "d0@100,100 | m0@160,100 | d1@300,100 | off u0@160,100 | w1 | on",
                    {"move+1", "move0@6"},
                    {}},
        GestureCase{"all_fingers_gone_while_disabled_clears_grab",
                    kBesideCrate,
                    "d0@100,100 | w7 | off u0@100,100 | w1 | on",
                    {"grab", "release@11"},
                    {}},
        GestureCase{"all_fingers_gone_while_disabled_stops_a_grab_drag",
                    kBesideCrate,
                    "d0@100,100 | w7 | m0@115,100 | w1 | off u0@115,100 | w1 | on",
                    {"grab", "move+1", "move0@13", "release@13"},
                    {}},
        GestureCase{"finger_landing_again_while_tracked_keeps_its_role",
                    kNone,
                    "d0@100,100 | d1@300,100 | off u0@100,100 | on d0@200,100 | m0@260,100 | "
                    "u0@260,100",
                    {"move+1@5", "move0@6"},
                    {}},
        // The left mouse button as finger 0.
        GestureCase{"mouse_drag_moves_and_release_stops",
                    kNone,
                    "md@100,100 | mm@160,100 | w2 | mu@160,100",
                    {"move+1@2", "move0@5"},
                    {}},
        GestureCase{"mouse_click_interacts",
                    kNone,
                    "md@100,100 | w1 | mu@100,100 | w5",
                    {"interact@7"},
                    {}},
        GestureCase{"mouse_click_within_one_frame_still_taps",
                    kNone,
                    "md@100,100 mu@100,100 | w5",
                    {"interact@5"},
                    {}},
        GestureCase{"mouse_two_clicks_never_swap",
                    kNone,
                    "md@100,100 | mu@100,100 | md@100,100 | mu@100,100 | w6",
                    {"interact@6", "interact@8"},
                    {"swap"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A movement drag repeats its value in every update while it is out of the dead circle, and
// the recognizer's own value stays put while the finger is back inside it.
TEST(Recognizer, DragRepeatsMovementAndHoldsItInsideTheThreshold) {
    TouchRig rig;
    rig.run("d0@100,100 | m0@151,100 | w2");
    // One event each for frames 2, 3 and 4: the move itself and the two waiting frames, with the
    // finger 51 units out.
    EXPECT_EQ(rig.count("move+1"), 3);
    // The rig carries on from the earlier script, so finger 0 is still down. At 20 units from its
    // landing point it is back inside the threshold, and the count has to stay at 3 over four more
    // frames.
    rig.run("m0@120,100 | w3");
    EXPECT_EQ(rig.count("move+1"), 3);
    // No event was sent, yet the value is still to the right: coming back inside the threshold is
    // not a stop, only the lift below is.
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(1, 0));
    rig.run("u0@120,100");
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(0, 0));
}

// A flick's movement stays with the listeners; the recognizer itself goes back to rest,
// silently, once no finger is down.
TEST(Recognizer, LastFingerLiftedRestsMovementWithoutAnEvent) {
    TouchRig rig;
    // Lifting 70 units to the right of the landing point without a move in between makes this a
    // flick, decided on the frame of the lift.
    rig.run("d0@100,100 | u0@170,100");
    // Compares the complete list, so a move0 after the flick would fail here even though the value
    // read below is zero.
    ASSERT_EQ(rig.events, std::vector<std::string>{"move+1@2"});
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(0, 0));
}

// The setter and the clearing call are used directly, with no finger down and no frame run, to
// show that both store the value and tell the listeners before they return.
TEST(Recognizer, SetAndClearMovementNotifyListeners) {
    TouchRig rig;
    rig.rec->SetMovementInput(Vec2(-1, 0));
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(-1, 0));
    rig.rec->ClearMovementInput();
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(0, 0));
    // Both events carry frame 0, the count before the first frame, which proves that they do not
    // wait for an update.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"move-1@0", "move0@0"}));
}

// The swap must happen whatever the log setting is; only the log line depends on it.
TEST(Recognizer, TwoFingerTapIsLoggedThroughTheGate) {
    // The setting is static and outlives this test, so it is read first and put back at the end.
    const bool was = game::DebugManager::EnableDebugLogs();
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "gate open" : "gate closed");
        game::DebugManager::EnableDebugLogs(open);
        // Built anew for each setting, so the swap count and the log start empty and the closed
        // pass cannot influence the open one.
        TouchRig rig;
        rig.run("d0@100,100 | d1@300,100 | u0@100,100 | u1@300,100 | w5");
        EXPECT_EQ(rig.count("swap"), 1);
        EXPECT_EQ(rig.w.logged("INFO TWO-FINGER TAP CONFIRMED! Triggering weapon swap."), open);
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so this line is reached
    // even after one of them fails.
    game::DebugManager::EnableDebugLogs(was);
}

// Without a player controller or weapon cycle the recognizer still works: no grab can start
// and every tap interacts.
TEST(Recognizer, WorksWithoutThePlayersComponents) {
    // The flags describe a crate that can be grabbed, so the missing grab below is due to the
    // cleared instances and not to the surroundings.
    TouchRig rig(kBesideCrate);
    // Cleared after the rig has been set up and before the first frame, so the recognizer meets
    // the missing instances on each update of the script.
    game::Life::inst = nullptr;
    game::climbsys::inst = nullptr;
    game::weaponSwap::inst = nullptr;
    rig.run(
        "d0@100,100 | w8 | u0@100,100 | d1@100,100 | u1@100,100 | w5 | d2@100,100 | "
        "m2@100,160 | u2@100,160");
    // The first finger stays down from frame 1 to frame 10, too long for a tap, and brings no grab
    // or release. The second lifts on frame 12 and its tap is settled on frame 16; the swipe
    // lifted on frame 20 jumps.
    EXPECT_EQ(rig.merged(), (std::vector<std::string>{"interact@16", "jump@20"}));
}

// The recognizer lives on across scenes, so a scene that brings its own copy must not end up with
// two of them handling the same touches.
TEST(Recognizer, OneRecognizerSurvivesSceneLoads) {
    TouchRig rig;
    EXPECT_TRUE(rig.rec->gameObject().keptOnLoad());
    EXPECT_EQ(game::MobileInputManager::inst.get(), rig.rec);
    EXPECT_TRUE(rig.rec->isMobile);
    // A second one, placed in a newly loaded scene, removes its own object.
    ASSERT_EQ(rig.w.load(R"({"version": 1, "name": "next", "objects": [
      {"id": "m", "name": "Another", "components": [{"type": "MobileInputManager"}]}]})"),
              "");
    // The newcomer gives way, not the one already registered; the object it sat on is gone by the
    // time load returns.
    EXPECT_EQ(rig.w.byId("m"), nullptr);
    EXPECT_EQ(game::MobileInputManager::inst.get(), rig.rec);
    ASSERT_TRUE(rig.rec->alive());
    // The survivor still has to recognize gestures after the load, and exactly one jump shows that
    // no second recognizer answers the same swipe.
    rig.run("d0@100,100 | m0@100,160 | u0@100,160");
    EXPECT_EQ(rig.count("jump"), 1);
}

}  // namespace
