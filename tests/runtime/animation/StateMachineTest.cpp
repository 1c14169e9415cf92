// The controller loader and the state machine on their own: time goes in, states, events and
// root motion come out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "runtime/animation/Controller.h"
#include "runtime/animation/StateMachine.h"

using runtime::AnimatorController;
using runtime::StateMachine;

namespace {

// The state machine knows states and parameters by the hash of their name; this one helper serves
// for both.
int id(const char* n) {
    return platform::Animator::hash(n);
}

// A parse error is recorded as a test failure together with the loader's message, and null comes
// back while the test goes on. Check the result before binding it.
std::unique_ptr<AnimatorController> parseOrDie(const std::string& text) {
    std::string err;
    auto c = AnimatorController::parse("test.json", text, err);
    EXPECT_TRUE(c) << err;
    return c;
}

// Two states on one layer, with a transition idle -> run under the given conditions.
std::string twoStates(const std::string& params, const std::string& transition,
                      bool idleLoops = true) {
    // Both texts are pasted between brackets, so each may be empty, one object or several joined
    // by commas. The clip lengths, 1 s for idle and 2 s for run, enter into the expected times of
    // the tests below.
    return R"({"version":1,"parameters":[)" + params +
           R"(],"layers":[{"name":"Base","defaultState":"idle","states":[
             {"name":"idle","clip":{"length":1,"loop":)" +
           (idleLoops ? "true" : "false") + R"(},"transitions":[)" + transition + R"(]},
             {"name":"run","clip":{"length":2,"loop":true}}]}]})";
}

}  // namespace

// Each row breaks one rule. The message names the file, then the JSON pointer to the offending
// value, then what was expected there, so an author can find the spot without a line number.
TEST(ControllerLoader, ReportsPointerAndExpectation) {
    struct Case {
        std::string text;
        const char* error;
    };
    // A valid layers part, which leaves the parameter's type as the one thing wrong in the row
    // that uses it.
    const std::string ok = R"("layers":[{"name":"B","states":[{"name":"a","clip":{"length":1}}]}])";
    // Several rows sit on a limit: a clip of length 0 is refused, an event at 2 s does not fit a 1
    // s clip, and a second keyframe at 0.5 s is not after the first. A transition with neither a
    // condition nor an exit time is refused, since nothing would hold it back.
    const Case cases[] = {
        {"not json", "test.json: /: valid JSON (a syntax error at byte 2)"},
        {R"({"version":2})",
         "test.json: /version: version 1 or older (a newer format than this build reads)"},
        {R"({"version":1})", "test.json: /layers: a value (missing)"},
        {R"({"version":1,"layers":[]})", "test.json: /layers: a non-empty array of layers"},
        {R"({"version":1,"parameters":[{"name":"x","type":"vector"}],)" + ok + "}",
         "test.json: /parameters/0/type: one of bool, float, int, trigger"},
        {R"({"version":1,"layers":[{"name":"B","states":[{"name":"a","clip":{"length":0}}]}]})",
         "test.json: /layers/0/states/0/clip/length: a length above 0"},
        {R"({"version":1,"layers":[{"name":"B","states":[{"name":"a","clip":{"length":1,
            "events":[{"time":2,"op":"f"}]}}]}]})",
         "test.json: /layers/0/states/0/clip/events/0/time: a time within the clip (0..length)"},
        {R"({"version":1,"layers":[{"name":"B","states":[{"name":"a","clip":{"length":1},
            "transitions":[{"to":"nowhere","hasExitTime":true}]}]}]})",
         "test.json: /layers/0/states/0/transitions/0/to: the name of a state of this layer"},
        {R"({"version":1,"parameters":[{"name":"f","type":"float"}],"layers":[{"name":"B","states":[
            {"name":"a","clip":{"length":1},"transitions":[{"to":"a","conditions":[{"param":"f","mode":"true"}]}]}]}]})",
         "test.json: /layers/0/states/0/transitions/0/conditions/0/mode: greater or less (float "
         "parameter)"},
        {R"({"version":1,"layers":[{"name":"B","states":[{"name":"a","clip":{"length":1},
            "transitions":[{"to":"a"}]}]}]})",
         "test.json: /layers/0/states/0/transitions/0/conditions: at least one condition, or "
         "hasExitTime"},
        {R"({"version":1,"layers":[{"name":"B","defaultState":"b","states":[{"name":"a","clip":{"length":1}}]}]})",
         "test.json: /layers/0/defaultState: the name of a state of this layer"},
        {R"({"version":1,"layers":[{"name":"B","states":[{"name":"a","clip":{"length":1,
            "rootMotion":[{"time":0.5},{"time":0.5}]}}]}]})",
         "test.json: /layers/0/states/0/clip/rootMotion/1/time: a time after the previous "
         "keyframe"},
    };
    for (const Case& c : cases) {
        std::string err;
        auto ctl = AnimatorController::parse("test.json", c.text, err);
        EXPECT_FALSE(ctl) << c.text;
        // rfind() from position 0 tests for a prefix, so the loader may add detail after the
        // expected text.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << "got: " << err << "\nwanted: " << c.error;
    }
}

TEST(ControllerLoader, ShippedControllersLoad) {
    std::string err;
    auto c =
        AnimatorController::load(std::string(SIDELANE_ASSETS_DIR) + "/animators/example.json", err);
    ASSERT_TRUE(c) << err;
    // The name equals the file name without folder and extension.
    EXPECT_EQ(c->name, "example");
    EXPECT_FALSE(c->layers.empty());
}

TEST(StateMachineTransitions, ConditionsByParameterType) {
    struct Case {
        const char* name;
        std::string params;
        std::string transition;
        std::function<void(StateMachine&)> set;
        bool runs;
    };
    // The rows pin the edges: greater is strict, so 0.6 passes a limit of 0.5 and 0.5 itself does
    // not. With two conditions both must hold. Setting a bool through setFloat() changes nothing
    // and raises no error.
    const Case cases[] = {
        {"bool true", R"({"name":"go","type":"bool"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"go","mode":"true"}]})",
         [](StateMachine& m) { m.setBool(id("go"), true); }, true},
        {"bool still false", R"({"name":"go","type":"bool"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"go","mode":"true"}]})",
         [](StateMachine&) {}, false},
        {"bool false mode", R"({"name":"go","type":"bool","default":true})",
         R"({"to":"run","duration":0,"conditions":[{"param":"go","mode":"false"}]})",
         [](StateMachine& m) { m.setBool(id("go"), false); }, true},
        {"float greater", R"({"name":"speed","type":"float"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"speed","mode":"greater","value":0.5}]})",
         [](StateMachine& m) { m.setFloat(id("speed"), 0.6f); }, true},
        {"float greater, equal is not enough", R"({"name":"speed","type":"float"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"speed","mode":"greater","value":0.5}]})",
         [](StateMachine& m) { m.setFloat(id("speed"), 0.5f); }, false},
        {"float less", R"({"name":"speed","type":"float","default":1})",
         R"({"to":"run","duration":0,"conditions":[{"param":"speed","mode":"less","value":0.5}]})",
         [](StateMachine& m) { m.setFloat(id("speed"), 0.1f); }, true},
        {"int equals", R"({"name":"n","type":"int"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"n","mode":"equals","value":3}]})",
         [](StateMachine& m) { m.setInt(id("n"), 3); }, true},
        {"int notEqual", R"({"name":"n","type":"int","default":3})",
         R"({"to":"run","duration":0,"conditions":[{"param":"n","mode":"notEqual","value":3}]})",
         [](StateMachine& m) { m.setInt(id("n"), 2); }, true},
        {"two conditions, one fails", R"({"name":"a","type":"bool"},{"name":"n","type":"int"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"a","mode":"true"},{"param":"n","mode":"greater","value":1}]})",
         [](StateMachine& m) { m.setBool(id("a"), true); }, false},
        {"wrong type set is ignored", R"({"name":"go","type":"bool"})",
         R"({"to":"run","duration":0,"conditions":[{"param":"go","mode":"true"}]})",
         [](StateMachine& m) { m.setFloat(id("go"), 1.0f); }, false},
    };
    for (const Case& c : cases) {
        auto ctl = parseOrDie(twoStates(c.params, c.transition));
        ASSERT_TRUE(ctl) << c.name;
        StateMachine m;
        m.bind(ctl.get());
        // This update runs on the defaults. Where a condition would already hold at zero or false,
        // the row starts from another default, such as 3 for "notEqual 3" or 1 for "less than
        // 0.5", so that it takes the set call to make the condition true.
        m.update(0.1f);
        c.set(m);
        m.update(0.1f);
        // Comparing two bools covers both outcomes. The transitions have a duration of 0, so a
        // switch is complete right after the update that takes it.
        EXPECT_EQ(m.currentStateId(0) == id("run"), c.runs) << c.name;
    }
}

// Both directions wait for the same trigger, so one that outlived its transition would send the
// machine straight back to idle. The conditions name no mode: for a trigger, being set is enough.
TEST(StateMachineTransitions, TriggerIsConsumedWhenTaken) {
    auto ctl = parseOrDie(R"({"version":1,"parameters":[{"name":"jump","type":"trigger"}],
      "layers":[{"name":"Base","states":[
        {"name":"idle","clip":{"length":1,"loop":true},
         "transitions":[{"to":"jump","duration":0,"conditions":[{"param":"jump"}]}]},
        {"name":"jump","clip":{"length":1},
         "transitions":[{"to":"idle","duration":0,"conditions":[{"param":"jump"}]}]}]}]})");
    ASSERT_TRUE(ctl);
    StateMachine m;
    m.bind(ctl.get());
    m.setTrigger(id("jump"), true);
    m.update(0.1f);
    EXPECT_EQ(m.currentStateId(0), id("jump"));
    // Consumed: the way back, guarded by the same trigger, does not fire.
    m.update(0.1f);
    m.update(0.1f);
    EXPECT_EQ(m.currentStateId(0), id("jump"));
    m.setTrigger(id("jump"), true);
    m.setTrigger(id("jump"), false);  // reset before the update: nothing happens
    // Staying in jump is the sign that the reset worked; a trigger still set would have led back
    // to idle here.
    m.update(0.1f);
    EXPECT_EQ(m.currentStateId(0), id("jump"));
}

TEST(StateMachineTransitions, ExitTime) {
    struct Case {
        const char* name;
        bool loop;
        float exitTime;
        std::vector<float> steps;  // update lengths
        std::vector<bool> inRun;   // after each
    };
    // The clip lasts 1 s, so seconds and normalized time agree. The first row reaches 0.5, 0.7 and
    // 0.8 and leaves at the third step, past 0.75. The second reaches 1.0, 1.4 and 1.6: time goes
    // on counting after a non-looping clip has ended, so an exit time of 1.5 can still be met.
    const Case cases[] = {
        {"non-looping at 0.75", false, 0.75f, {0.5f, 0.2f, 0.1f}, {false, false, true}},
        {"non-looping, exit past the end waits",
         false,
         1.5f,
         {1.0f, 0.4f, 0.2f},
         {false, false, true}},
        {"looping at 0.5 fires on the first crossing", true, 0.5f, {0.4f, 0.2f}, {false, true}},
        {"looping at 0.5, crossing in a later loop", true, 0.5f, {0.6f}, {true}},
    };
    for (const Case& c : cases) {
        // std::to_string() writes 0.75 as 0.750000, which JSON reads as the same number.
        auto ctl =
            parseOrDie(twoStates("",
                                 R"({"to":"run","duration":0,"hasExitTime":true,"exitTime":)" +
                                     std::to_string(c.exitTime) + "}",
                                 c.loop));
        ASSERT_TRUE(ctl) << c.name;
        StateMachine m;
        m.bind(ctl.get());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            m.update(c.steps[i]);
            EXPECT_EQ(m.currentStateId(0) == id("run"), c.inRun[i]) << c.name << " step " << i;
        }
    }
}

// On a looping state the exit point comes round once per loop, at 0.5, 1.5 and so on. The
// condition counts only in an update that crosses such a point, so a flag set at 0.6 has to wait
// for 1.5.
TEST(StateMachineTransitions, ExitTimeWithConditionWaitsForNextLoopOnLoopingState) {
    auto ctl = parseOrDie(twoStates(
        R"({"name":"go","type":"bool"})",
        R"({"to":"run","duration":0,"hasExitTime":true,"exitTime":0.5,"conditions":[{"param":"go","mode":"true"}]})"));
    StateMachine m;
    m.bind(ctl.get());
    m.update(0.6f);  // crossed 0.5 while go was false
    m.setBool(id("go"), true);
    m.update(0.3f);  // 0.9: no crossing
    EXPECT_EQ(m.currentStateId(0), id("idle"));
    m.update(0.7f);  // 1.6: crossed 1.5
    EXPECT_EQ(m.currentStateId(0), id("run"));
}

// The parameter go is true from the start, so at the first update idle's own transition to run and
// the any-state transition to hurt are both ready. That makes the order in which they are tried
// visible.
TEST(StateMachineTransitions, AnyStateFirstAndSelfOnlyWhenAllowed) {
    for (bool self : {false, true}) {
        auto ctl = parseOrDie(
            std::string(
                R"({"version":1,"parameters":[{"name":"hit","type":"trigger"},{"name":"go","type":"bool","default":true}],
          "layers":[{"name":"Base","states":[
            {"name":"idle","clip":{"length":1,"loop":true},
             "transitions":[{"to":"run","duration":0,"conditions":[{"param":"go","mode":"true"}]}]},
            {"name":"run","clip":{"length":1,"loop":true}},
            {"name":"hurt","clip":{"length":1,"loop":true}}],
           "anyState":[{"to":"hurt","duration":0,"canTransitionToSelf":)") +
            (self ? "true" : "false") + R"(,"conditions":[{"param":"hit"}]}]}]})");
        StateMachine m;
        m.bind(ctl.get());
        m.setTrigger(id("hit"), true);
        m.update(0.1f);
        EXPECT_EQ(m.currentStateId(0), id("hurt")) << "any-state wins over the state's own";
        // Moves hurt away from its start, without which a restart could not be told from running
        // on.
        m.update(0.3f);
        m.setTrigger(id("hit"), true);
        // Without a restart the time in hurt is now 0.3 + 0.1 = 0.4. With one it is near 0 right
        // after this update: the 0.1 s step went to the state being left, and the new pass has not
        // advanced yet.
        m.update(0.1f);
        // Into itself: restarts (time back to 0) only when allowed; otherwise the trigger waits.
        EXPECT_EQ(m.normalizedTime(0) < 0.01f, self) << self;
        // getBool() answers for bool parameters only. It says false for hit even in the round
        // where the trigger is still set and waiting.
        EXPECT_EQ(m.getBool(id("hit")), false);
        EXPECT_EQ(m.getBool(id("go")), true);
    }
}

TEST(StateMachineCrossFade, BlendsThenCompletes) {
    // An exit time of 100 loops keeps the controller's own transition out of the way, so only the
    // explicit calls move the machine.
    auto ctl = parseOrDie(twoStates("", R"({"to":"run","hasExitTime":true,"exitTime":100})"));
    StateMachine m;
    m.bind(ctl.get());
    m.update(0.25f);
    // 0.5 of run's 2 s length: a one-second fade.
    ASSERT_TRUE(m.crossFade(id("run"), 0.5f, -1));
    EXPECT_TRUE(m.inTransition(0));
    EXPECT_EQ(m.currentStateId(0), id("idle")) << "the state being left is still current";
    // Half of the one-second fade: the progress is 0.5, and idle, whose clip lasts 1 s, goes from
    // 0.25 to 0.75.
    m.update(0.5f);
    EXPECT_TRUE(m.inTransition(0));
    EXPECT_NEAR(m.transitionProgress(0), 0.5f, 1e-5f);
    EXPECT_NEAR(m.normalizedTime(0), 0.75f, 1e-5f) << "the left state keeps advancing";
    // The second half ends the fade and run becomes current. It has played 1 s of its 2 s clip by
    // now, so it takes over at 0.5 and not at 0.
    m.update(0.5f);
    EXPECT_FALSE(m.inTransition(0));
    EXPECT_EQ(m.currentStateId(0), id("run"));
    // The new state ran for the whole fade.
    EXPECT_NEAR(m.normalizedTime(0), 0.5f, 1e-5f);

    // An unknown state is reported through the return value and leaves the running state alone.
    EXPECT_FALSE(m.crossFade(id("missing"), 0.2f, -1));
    EXPECT_EQ(m.currentStateId(0), id("run"));
}

TEST(StateMachineCrossFade, ZeroDurationAndPlaySwitchAtOnce) {
    auto ctl = parseOrDie(twoStates("", R"({"to":"run","hasExitTime":true,"exitTime":100})"));
    StateMachine m;
    m.bind(ctl.get());
    // With no fade the switch happens inside the call; no update is needed before the new state
    // can be read.
    m.crossFade(id("run"), 0, -1);
    EXPECT_FALSE(m.inTransition(0));
    EXPECT_EQ(m.currentStateId(0), id("run"));
    m.crossFade(id("idle"), 0.5f, -1);
    ASSERT_TRUE(m.inTransition(0));
    // The last argument is a normalized start time: 0.25 of run's 2 s clip is 0.5 s in.
    m.play(id("run"), -1, 0.25f);
    EXPECT_FALSE(m.inTransition(0)) << "play cancels a fade";
    EXPECT_NEAR(m.normalizedTime(0), 0.25f, 1e-6f);
    // The controller has one layer, so index 3 is out of range and the call is refused.
    EXPECT_FALSE(m.play(id("run"), 3, 0)) << "no such layer";
}

namespace {
// The loop's events are listed out of time order on purpose of the checks below, which expect them
// sorted. Its start and end fall on the same instant of a looping clip, which brings out the order
// at the seam.
const char* kEvents = R"({"version":1,"layers":[{"name":"Base","states":[
  {"name":"loop","clip":{"length":1,"loop":true,"events":[
     {"time":0.5,"op":"mid"},{"time":0,"op":"start"},{"time":1,"op":"end"}]}},
  {"name":"once","clip":{"length":1,"events":[{"time":0,"op":"start"},{"time":1,"op":"end"}]}}]}]})";

// events() holds what the last update fired, so it has to be read after each one. A bar closes
// every step; a step in which nothing fired leaves just the bar.
std::string fired(StateMachine& m, const std::vector<float>& steps) {
    std::string out;
    for (float dt : steps) {
        m.update(dt);
        for (const auto& e : m.events()) out += e.event->op + " ";
        out += "| ";
    }
    return out;
}
}  // namespace

TEST(StateMachineEvents, OrderAndOncePerPass) {
    struct Case {
        const char* state;
        std::vector<float> steps;
        const char* expected;
    };
    // In the first row the steps reach 0.25, 0.5, 0.75 and 1.0. An event counts for the update
    // that reaches its time and is not repeated by the next, so mid fires at exactly 0.5. At 1.0
    // the old pass gives end before the new one gives start. The 2.25 s step stops short of the
    // third mid, due at 2.5. The last row does not loop, so it falls silent after its end.
    const Case cases[] = {
        {"loop", {0.25f, 0.25f, 0.25f, 0.25f}, "start | mid | | end start | "},
        {"loop", {0.5f, 0.5f, 0.5f}, "start mid | end start | mid | "},
        // One long update crossing two loops fires each pass, in time order.
        {"loop", {2.25f}, "start mid end start mid end start | "},
        {"once", {0.5f, 0.5f, 0.5f, 1.0f}, "start | end | | | "},
    };
    auto ctl = parseOrDie(kEvents);
    for (const Case& c : cases) {
        StateMachine m;
        m.bind(ctl.get());
        // Entering at time 0 makes the event at 0 due in the first update.
        m.play(id(c.state), 0, 0);
        EXPECT_EQ(fired(m, c.steps), c.expected) << c.state;
    }
}

// The loop begins at 0.25, so its start event is already behind it, and it stands at 0.35 when the
// fade begins. The steps take it to 0.65 (mid) and 1.45 (end, start), while the new state reaches
// 0.3 (start) and 1.1 (end). Within an update the left state's events come first. The fade is over
// after 1.1 s, so the third step no longer hears the loop.
TEST(StateMachineEvents, LeftStateFiresUntilFadeEnds) {
    auto ctl = parseOrDie(kEvents);
    StateMachine m;
    m.bind(ctl.get());
    m.play(id("loop"), 0, 0.25f);
    m.update(0.1f);
    m.crossFade(id("once"), 1.0f, 0);  // 1 s fade
    // The left loop passes its end and restarts while the new state reaches its own end.
    EXPECT_EQ(fired(m, {0.3f, 0.8f, 0.5f}), "mid start | end start end | | ");
}

TEST(StateMachineRootMotion, DeltasFollowTheCurveAcrossLoops) {
    auto ctl = parseOrDie(R"({"version":1,"layers":[{"name":"Base","states":[
      {"name":"walk","clip":{"length":1,"loop":true,"rootMotion":[
        {"time":0,"position":[0,0,0],"yaw":0},{"time":1,"position":[0,0,2],"yaw":90}]}},
      {"name":"still","clip":{"length":1,"loop":true}}]}]})");
    StateMachine m;
    m.bind(ctl.get());
    // A quarter of the curve's 2 units and 90 degrees: 0.5 and 22.5. The deltas cover one update,
    // not the time since the start.
    m.update(0.25f);
    EXPECT_TRUE(m.hasRootMotion());
    EXPECT_NEAR(m.rootDeltaPosition().z, 0.5f, 1e-5f);
    EXPECT_NEAR(m.rootDeltaYaw(), 22.5f, 1e-4f);
    m.update(1.5f);  // 0.25 -> 1.75: rest of loop, then 0.75 of the next
    // One and a half passes at 2 units and 90 degrees each make 3.0 and 135. The jump from the
    // curve's end back to its start does not count as motion, and the yaw gathered on the way does
    // not turn the position delta.
    EXPECT_NEAR(m.rootDeltaPosition().z, 3.0f, 1e-4f);
    EXPECT_NEAR(m.rootDeltaYaw(), 135.0f, 1e-3f);
    // Halfway through a fade to a state without motion, half the motion remains.
    m.crossFade(id("still"), 0.5f, 0);
    // The fade lasts 0.5 of a 1 s clip, so it is now half done. Walk alone would move 0.25 x 2 =
    // 0.5 units; the weight at the end of the update halves that to 0.25.
    m.update(0.25f);
    EXPECT_NEAR(m.rootDeltaPosition().z, 0.5f * 0.5f, 1e-4f);
    // This update completes the fade. The next one runs the still state alone, and with no curve
    // left to follow the machine reports no root motion.
    m.update(0.25f);
    m.update(0.25f);
    EXPECT_FALSE(m.hasRootMotion());
}

TEST(StateMachineLayers, WeightGatesEventsAndBlendsMotion) {
    auto ctl = parseOrDie(R"({"version":1,"layers":[
      {"name":"Base","states":[{"name":"walk","clip":{"length":1,"loop":true,
         "rootMotion":[{"time":0,"position":[0,0,0]},{"time":1,"position":[0,0,1]}]}}]},
      {"name":"Arms","weight":0,"states":[{"name":"swing","clip":{"length":1,"loop":true,
         "events":[{"time":0.5,"op":"hit"}],
         "rootMotion":[{"time":0,"position":[0,0,0]},{"time":1,"position":[1,0,0]}]}}]}]})");
    StateMachine m;
    m.bind(ctl.get());
    EXPECT_EQ(m.layerCount(), 2);
    // Passes the hit event at 0.5, so the empty list below is due to the weight and not to the
    // timing.
    m.update(0.6f);
    EXPECT_TRUE(m.events().empty()) << "a layer at weight 0 fires nothing";
    EXPECT_NEAR(m.rootDeltaPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(m.rootDeltaPosition().z, 0.6f, 1e-5f);
    // A layer blends over the one below and does not add to it. In the next second walk alone
    // would give z = 1 and swing x = 1; at weight 0.5 each is cut to 0.5. The event is not scaled:
    // it fires once, as a whole, and carries the index of its layer.
    m.setLayerWeight(1, 0.5f);
    m.update(1.0f);
    ASSERT_EQ(m.events().size(), 1u);
    EXPECT_EQ(m.events()[0].layer, 1);
    EXPECT_NEAR(m.rootDeltaPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(m.rootDeltaPosition().z, 0.5f, 1e-5f);
    // Weights are held to at most 1, so 7 reads back as 1.0.
    m.setLayerWeight(1, 7);
    EXPECT_EQ(m.layerWeight(1), 1.0f);
}
