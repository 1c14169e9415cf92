// The headless driver as a test instrument: scripted widget input, set / enable / call
// events, several dumps a run, seeded preferences and the run-time state in the dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"

using nlohmann::json;
using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

// Gives each call a directory of its own, so that tests running at the same time do not overwrite
// each other's files. mkdtemp fills in the XXXXXX in place, which is why the template is a
// writable array and not a literal. It returns null on failure, and the result is then /tmp
// itself.
std::string tempDir() {
    char dir[] = "/tmp/sidelane-driver-XXXXXX";
    return mkdtemp(dir) ? dir : "/tmp";
}

std::string writeJson(const std::string& name, const json& content) {
    const std::string path = tempDir() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore complete before the path goes to the binary.
    std::ofstream(path) << content.dump(1);
    return path;
}

// Takes the list of events alone and adds the wrapper around it. An event's position in that list,
// counted from 0, is the number that messages on stderr use, as in "event 0".
std::string writeScript(const json& events) {
    return writeJson("script.json", {{"version", 1}, {"events", events}});
}

// Builds one scene object. The id is what bindings refer to, as in {"ref", "box"}, while the name
// is what makes up the paths used by scripts and dumps.
json object(const std::string& id, const std::string& name, json components,
            json extra = json::object()) {
    json o = {{"id", id}, {"name", name}, {"components", std::move(components)}};
    // Merged last, so a key in extra is added or replaces the one set above. The update works on
    // top-level keys: a "components" entry in extra would replace the whole list, not add to it.
    o.update(extra);
    return o;
}

// A box that moves 1 unit a second along z, so after n frames it stands at z + n/60. The tests
// tell from that position in which frames the Mover ran.
json moverBox(const std::string& id, const std::string& name, double z = 0) {
    return object(id, name, {{{"type", "Mover"}, {"fields", {{"velocity", {0, 0, 1}}}}}},
                  {{"transform", {{"position", {0, 1, z}}}}});
}

std::string writeScene(json objects) {
    return writeJson("scene.json",
                     {{"version", 1}, {"name", "Driver test"}, {"objects", std::move(objects)}});
}

// A run whose dump holds several states, one a line.
struct LinesRun {
    // Status and output of the process. The states come from the dump file and not from run.dump.
    testing_support::RunResult run;
    std::vector<json> states;
};

// Takes args by value because it appends its own --dump and file, so callers must not pass --dump
// themselves. They choose the frames with --dump-at or --dump-every.
LinesRun runWithLines(std::vector<std::string> args) {
    const std::string path = tempDir() + "/dump.jsonl";
    args.push_back("--dump");
    args.push_back(path);
    LinesRun r{runGame(args, false), {}};
    // If the binary wrote no file, the stream fails to open, the loop does not run and states
    // stays empty. Callers notice through the number of states or their frames.
    std::ifstream in(path);
    // Parsing with exceptions off turns a malformed line into a discarded value, which stays in
    // the list at its place.
    for (std::string line; std::getline(in, line);)
        r.states.push_back(json::parse(line, nullptr, false));
    std::remove(path.c_str());
    return r;
}

// Reduces the states to their frame numbers for comparison in one step. A line that was not a JSON
// object counts as -1, so a broken second line gives {10, -1, 30} in the failure message instead
// of an exception.
std::vector<int> framesOf(const std::vector<json>& states) {
    std::vector<int> f;
    for (const json& s : states) f.push_back(s.is_object() ? s["frame"].get<int>() : -1);
    return f;
}

// The object must be in the dump, as a null result from dumpObject would throw at the lookup.
// Callers check the exit status first.
double zOf(const json& dump, const std::string& path) {
    return dumpObject(dump, path)["position"][2].get<double>();
}

// --- ui events -------------------------------------------------------------------------

TEST(ScriptedUi, SliderAndButtonEventsRunTheirBoundOperationsInTheBinary) {
    // The binding names an operation but no argument, so the speed that reaches setSpeed has to be
    // the slider's new value.
    const json bindSpeed = {{{"target", {{"ref", "box"}}}, {"op", "setSpeed"}}};
    const json bindStop = {{{"target", {{"ref", "box"}}}, {"op", "stop"}}};
    json canvas = object("canvas", "Canvas", json::array());
    // The children are reached as Canvas/Speed, Canvas/Stop and Canvas/Hidden. Hidden has the same
    // binding as Stop and differs in being inactive, so the refusal of its click comes from that
    // state and not from a missing handler.
    canvas["children"] = {
        object(
            "speed", "Speed",
            {{{"type", "Slider"},
              {"fields",
               {{"minValue", 0}, {"maxValue", 10}, {"value", 1}, {"onValueChanged", bindSpeed}}}}}),
        object("stop", "Stop", {{{"type", "Button"}, {"fields", {{"onClick", bindStop}}}}}),
        object("hidden", "Hidden", {{{"type", "Button"}, {"fields", {{"onClick", bindStop}}}}},
               {{"active", false}})};
    const std::string scene = writeScene({moverBox("box", "Box"), canvas});
    // The slider starts at 1, so 3 is a real change within its range of 0 to 10. The last two
    // events are meant to be refused and come after the box has stopped, so they cannot disturb
    // the expected position.
    const std::string script = writeScript({
        {{"frame", 0}, {"path", "Canvas/Speed"}, {"value", 3}},
        {{"frame", 30}, {"path", "Canvas/Stop"}, {"click", true}},
        {{"frame", 31}, {"path", "Canvas/Hidden"}, {"click", true}},
        {{"frame", 32}, {"path", "Canvas/Nothing"}, {"click", true}},
    });
    auto r = runGame({"--headless", "--scene", scene, "--input", script, "--frames", "60",
                      "--prefs", ":memory:"});
    // Refused events are reported on stderr but do not end the run, so the status is still 0 with
    // two of them in the script.
    ASSERT_EQ(r.status, 0) << r.err;
    // Frames 0-29 at the slider's speed of 3, then stopped by the button.
    EXPECT_NEAR(zOf(r.dump, "Box"), 3.0 * 30 / 60, 1e-4) << r.err;
    const json& mover = dumpComponent(dumpObject(r.dump, "Box"), "Mover");
    // Stopping clears the moving flag and leaves the velocity alone, so the 3.0 set by the slider
    // is still there at the end.
    EXPECT_EQ(mover["fields"]["moving"], false);
    EXPECT_EQ(mover["fields"]["velocity"][2], 3.0);
    EXPECT_EQ(dumpComponent(dumpObject(r.dump, "Canvas/Speed"), "Slider")["fields"]["value"], 3.0);
    // Input the player could not give is refused with the reason.
    EXPECT_NE(r.err.find("ui event 2: ui: 'Canvas/Hidden' is hidden"), std::string::npos) << r.err;
    // A path that leads nowhere must give a different reason from a hidden widget, so that a
    // typing mistake in a script can be told from a widget that is not on screen.
    EXPECT_NE(r.err.find("ui event 3: ui: no object at 'Canvas/Nothing'"), std::string::npos)
        << r.err;
    // This message would mean that the driver had nothing to pass the ui events to.
    EXPECT_EQ(r.err.find("has no widget service"), std::string::npos) << r.err;
}

// --- call, set and enable events -------------------------------------------------------

struct EventCase {
    const char* name;
    // The whole event list of the script, so a row can hold more than one event.
    json events;
    const char* object;   // dump path of the object to check
    const char* pointer;  // into that object's dump
    // Kept as JSON so that one table can expect numbers, vectors and booleans alike.
    json expected;
    // Empty by default, which skips the check on stderr. Rows that expect a warning fill it in.
    const char* stderrHas = "";
};

// gtest finds this through the namespace of the parameter type, so it has to stay in the same
// namespace as EventCase. It makes reports show the row's name in place of its contents.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedEvents : public ::testing::TestWithParam<EventCase> {};

// Runs the row's events for 60 frames, which is one second. An untouched box therefore ends 1 unit
// further along z, and its velocity stays {0, 0, 1}.
TEST_P(ScriptedEvents, ChangeTheGameInTheirFrame) {
    const EventCase& c = GetParam();
    // Two boxes of one name, as copies of a template would be.
    const std::string scene =
        writeScene({moverBox("a", "Box"), moverBox("b", "Box", 5), moverBox("p", "Plain", 10)});
    auto r = runGame({"--headless", "--scene", scene, "--input", writeScript(c.events), "--frames",
                      "60", "--prefs", ":memory:"});
    // Holds for the refused events as well: they give a warning on stderr and the game runs on to
    // its last frame.
    ASSERT_EQ(r.status, 0) << r.err;
    const json& o = dumpObject(r.dump, c.object);
    ASSERT_FALSE(o.is_null()) << r.dump.dump(1);
    // at() throws when the pointer leads nowhere, and gtest reports that as a failure of this row.
    // The pointers go by index, and "/components/0" is the Mover because moverBox gives an object
    // no other component.
    const json& got = o.at(json::json_pointer(c.pointer));
    // Positions are sums of float steps.
    if (c.expected.is_number() && got.is_number())
        EXPECT_NEAR(got.get<double>(), c.expected.get<double>(), 1e-4) << o.dump(1);
    else
        EXPECT_EQ(got, c.expected) << o.dump(1);
    // Looks at the first character, so the empty default means there is nothing to search for.
    if (*c.stderrHas) {
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Driver, ScriptedEvents,
    ::testing::Values(
        EventCase{
            "call_with_two_arguments",
            {{{"frame", 0}, {"path", "Plain"}, {"op", "setPlanarVelocity"}, {"value", {3, 1}}}},
            "Plain",
            "/components/0/fields/velocity",
            {3.0, 0.0, 1.0}},
        EventCase{"call_with_a_list_of_one",
                  {{{"frame", 0}, {"path", "Plain"}, {"op", "setSpeed"}, {"value", {2.5}}}},
                  "Plain",
                  "/components/0/fields/velocity",
                  {0.0, 0.0, 2.5}},
        EventCase{
            "call_with_too_many_arguments_is_refused",
            {{{"frame", 0}, {"path", "Plain"}, {"op", "setPlanarVelocity"}, {"value", {3, 1, 4}}}},
            "Plain",
            "/components/0/fields/velocity",
            {0.0, 0.0, 1.0},
            "no operation \"setPlanarVelocity\" at \"Plain\" for event 0"},
        EventCase{"call_with_one_argument_to_a_two_argument_operation_is_refused",
                  {{{"frame", 0}, {"path", "Plain"}, {"op", "setPlanarVelocity"}, {"value", 3}}},
                  "Plain",
                  "/components/0/fields/velocity",
                  {0.0, 0.0, 1.0},
                  "no operation \"setPlanarVelocity\""},
        EventCase{"set_a_bool_field_stops_the_box_at_that_frame",
                  {{{"frame", 30}, {"path", "Plain"}, {"set", "Mover.moving"}, {"value", false}}},
                  "Plain",
                  "/position/2",
                  10.0 + 30.0 / 60},
        EventCase{
            "set_a_vector_field",
            {{{"frame", 0}, {"path", "Plain"}, {"set", "Mover.velocity"}, {"value", {0, 0, -2}}}},
            "Plain",
            "/components/0/fields/velocity",
            {0.0, 0.0, -2.0}},
        EventCase{"disable_a_component",
                  {{{"frame", 6}, {"path", "Plain"}, {"enable", "Mover"}, {"value", false}}},
                  "Plain",
                  "/components/0/enabled",
                  false},
        EventCase{"numbered_path_reaches_the_second_copy",
                  {{{"frame", 0}, {"path", "Box#2"}, {"set", "Mover.moving"}, {"value", false}}},
                  "Box#2",
                  "/position/2",
                  5.0},
        EventCase{"plain_path_keeps_to_the_first_copy",
                  {{{"frame", 0}, {"path", "Box"}, {"set", "Mover.moving"}, {"value", false}}},
                  "Box#2",
                  "/position/2",
                  6.0},
        EventCase{"set_on_a_missing_object_is_a_warning",
                  {{{"frame", 0}, {"path", "Nobody"}, {"set", "Mover.moving"}, {"value", false}}},
                  "Plain",
                  "/components/0/fields/moving",
                  true,
                  "cannot set Mover.moving at \"Nobody\" for event 0: no object there"},
        EventCase{"enable_a_type_the_object_lacks_is_a_warning",
                  {{{"frame", 0}, {"path", "Plain"}, {"enable", "Slider"}, {"value", false}}},
                  "Plain",
                  "/components/0/enabled",
                  true,
                  "no Slider to disable at \"Plain\" for event 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// An enable event takes effect before the movement of its own frame. Switched off at 6 and on
// again at 20 in a run of 30, the box moves for 6 + 10 = 16 frames; if either event took effect a
// frame late, the distance would be off by 1/60.
TEST(ScriptedEvents, DisabledComponentStopsInTheFrameItIsSwitchedOff) {
    const std::string scene = writeScene({moverBox("p", "Plain")});
    const std::string script = writeScript({
        {{"frame", 6}, {"path", "Plain"}, {"enable", "Mover"}, {"value", false}},
        {{"frame", 20}, {"path", "Plain"}, {"enable", "Mover"}, {"value", true}},
    });
    auto r = runGame({"--headless", "--scene", scene, "--input", script, "--frames", "30",
                      "--prefs", ":memory:"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Moving in frames 0-5 and 20-29.
    EXPECT_NEAR(zOf(r.dump, "Plain"), 16.0 / 60, 1e-4);
}

// --- several dumps a run ---------------------------------------------------------------

struct DumpCase {
    const char* name;
    std::vector<std::string> flags;
    // Text, because it goes to the command line as it is.
    const char* frames;
    // The frames in the order of the lines, with the run's last frame at the end even when no flag
    // names it.
    std::vector<int> expected;
};

void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

class SeveralDumps : public ::testing::TestWithParam<DumpCase> {};

TEST_P(SeveralDumps, HoldTheStateAtEachListedFrameThenTheLast) {
    const DumpCase& c = GetParam();
    std::vector<std::string> args = {"--headless", "--scene", testFile("e2e/scenes/mover.json"),
                                     "--frames",   c.frames,  "--prefs",
                                     ":memory:"};
    // The flags go in before runWithLines adds --dump, which they depend on: --dump-at without
    // --dump is refused as a bad argument.
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = runWithLines(args);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(framesOf(r.states), c.expected);
    // Each line is the state of its own frame: the box moves 1/60 a frame.
    for (const json& s : r.states) {
        // Fatal, because zOf and the frame lookup below need an object.
        ASSERT_TRUE(s.is_object());
        EXPECT_NEAR(zOf(s, "Box"), s["frame"].get<int>() / 60.0, 1e-4) << s["frame"];
    }
}

// The list "20,0,10" comes out in frame order, and frame 0 is the state before anything has moved.
// Every 25 frames in a run of 60 gives 25 and 50, then the closing 60. Where the last frame is
// also a listed frame or a multiple, as 40 is for every 20, it is still written once.
INSTANTIATE_TEST_SUITE_P(
    Driver, SeveralDumps,
    ::testing::Values(
        DumpCase{"at_listed_frames", {"--dump-at", "20,0,10"}, "30", {0, 10, 20, 30}},
        DumpCase{"every_n", {"--dump-every", "25"}, "60", {25, 50, 60}},
        DumpCase{"at_and_every", {"--dump-at", "10", "--dump-every", "20"}, "40", {10, 20, 40}},
        DumpCase{"last_frame_listed_once", {"--dump-at", "5,30"}, "30", {5, 30}},
        DumpCase{"frames_past_the_end_are_skipped", {"--dump-at", "4,100"}, "10", {4, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame 4 is both a multiple of 2 and the last frame, so two lines are expected and not three.
TEST(SeveralDumps, GoToStandardOutputWithDash) {
    auto r = runGame({"--headless", "--scene", testFile("e2e/scenes/mover.json"), "--frames", "4",
                      "--prefs", ":memory:", "--dump-every", "2", "--dump", "-"},
                     false);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    std::vector<json> states;
    // Parsed with exceptions on: a log message or an empty line on standard output would throw and
    // fail the test, so the stream must carry the dump lines and nothing else.
    for (std::string line; std::getline(out, line);) states.push_back(json::parse(line));
    EXPECT_EQ(framesOf(states), (std::vector<int>{2, 4}));
}

// --- the run-time state in the dump ----------------------------------------------------

TEST(DumpState, ShowsFadesLayerWeightsParticlesAgentsMixersAndPhysicsSteps) {
    // The floor is 1 high and centred at y -0.5, so its top is at y 0, where the walker stands. It
    // reaches from -10 to 10 in x and from -2 to 2 in z, which holds both the start at x -8 and
    // the destination at (6, 0, 0.5). Smoke and Sparks differ in playOnAwake alone.
    const std::string scene = writeScene({
        object("floor", "Floor",
               {{{"type", "NavWalkable"},
                 {"fields", {{"center", {0, -0.5, 0}}, {"size", {20, 1, 4}}}}}}),
        object("walker", "Walker", {{{"type", "NavigationAgent"}}},
               {{"transform", {{"position", {-8, 0, 0}}}}}),
        object("anim", "Dancer",
               {{{"type", "Animator"},
                 {"fields", {{"controller", testFile("e2e/driver/fade.json")}}}}}),
        object("sparks", "Sparks", {{{"type", "ParticleSystem"}}}),
        object("smoke", "Smoke",
               {{{"type", "ParticleSystem"}, {"fields", {{"playOnAwake", false}}}}}),
        object("speaker", "Speaker",
               {{{"type", "AudioSource"},
                 {"fields", {{"playOnAwake", false}, {"mixer", "sounds/mixers/main.json"}}}}}),
    });
    const std::string script = writeScript(
        {{{"frame", 0}, {"path", "Walker"}, {"op", "setDestination"}, {"value", {6, 0, 0.5}}}});
    auto r = runWithLines({"--headless", "--scene", scene, "--input", script, "--frames", "60",
                           "--prefs", ":memory:", "--dump-every", "1"});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // One state for each frame, with frame 60 not repeated as the closing dump. There is no line
    // for frame 0, so states[i] is frame i + 1.
    ASSERT_EQ(r.states.size(), 60u) << r.run.err;
    const json& last = r.states.back();

    // The idle clip ends at 0.5 s; the one-second fade to walk is half done at 1 s.
    const json& layers = dumpComponent(dumpObject(last, "Dancer"), "Animator")["layers"];
    // Fatal, because both layers are indexed below.
    ASSERT_EQ(layers.size(), 2u) << layers.dump(1);
    EXPECT_EQ(layers[0]["state"], "idle");
    EXPECT_EQ(layers[0]["fadingTo"], "walk");
    // The tolerance is wider than one frame, which is 1/60 or about 0.017 of this fade, so a start
    // that falls on the neighbouring frame still passes.
    EXPECT_NEAR(layers[0]["fadeProgress"].get<double>(), 0.5, 0.03);
    EXPECT_EQ(layers[1]["name"], "Upper");
    EXPECT_EQ(layers[1]["weight"], 0.25);
    // A layer that is not fading shows null here instead of leaving the key out.
    EXPECT_EQ(layers[1]["fadingTo"], nullptr);
    // Index 10 is frame 11, about 0.18 s into the run and well before the idle clip ends, so no
    // fade may have begun.
    const json& early = dumpComponent(dumpObject(r.states[10], "Dancer"), "Animator")["layers"];
    EXPECT_EQ(early[0]["fadingTo"], nullptr);

    // Sparks sets no playOnAwake and still plays, which pins down the default. Smoke turns it off
    // and must stay silent for the whole run.
    EXPECT_EQ(dumpComponent(dumpObject(last, "Sparks"), "ParticleSystem")["playing"], true);
    EXPECT_EQ(dumpComponent(dumpObject(last, "Smoke"), "ParticleSystem")["playing"], false);

    const json& agent = dumpComponent(dumpObject(last, "Walker"), "NavigationAgent");
    // Fatal, because the coordinates are read by index. The destination has to be still set one
    // second after the call at frame 0.
    ASSERT_TRUE(agent["destination"].is_array()) << agent.dump(1);
    EXPECT_NEAR(agent["destination"][0].get<double>(), 6.0, 0.05);
    EXPECT_NEAR(agent["destination"][2].get<double>(), 0.5, 0.05);
    EXPECT_EQ(agent["pathStatus"], "complete");

    // The speaker names its mixer by file path, while the dump lists it under the key "main".
    EXPECT_EQ(last["mixers"]["main"]["volume"], 0.0) << last["mixers"].dump();

    // 60 frames of 1/60 s hold 50 steps of 0.02 s: one or none a frame.
    int steps = 0;
    for (const json& s : r.states) {
        // A count for this frame alone and not a running total, which is why the loop adds them
        // up. A frame is shorter than a step, so the leftover time has to carry over from frame to
        // frame for the sum to reach exactly 50.
        const int n = s["physicsSteps"].get<int>();
        EXPECT_TRUE(n == 0 || n == 1) << n;
        steps += n;
    }
    EXPECT_EQ(steps, 50);
}

TEST(DumpState, ObjectsOfOnePathAreNumberedInCreationOrder) {
    auto r = runGame({"--headless", "--scene",
                      writeScene({moverBox("a", "Bullet"), moverBox("b", "Bullet", 1),
                                  moverBox("c", "Bullet", 2), moverBox("d", "Other")}),
                      "--frames", "1", "--prefs", ":memory:"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> paths;
    // Collected in dump order, so the comparison checks the order of the objects as well as their
    // numbers. The first of a name has no suffix, and numbering starts with #2.
    for (const json& o : r.dump["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Bullet", "Bullet#2", "Bullet#3", "Other"}));
    // Ties the number to the right object: the third Bullet starts at z 2 and has moved for one
    // frame, while the other two start at 0 and 1.
    EXPECT_NEAR(zOf(r.dump, "Bullet#3"), 2 + 1.0 / 60, 1e-4);
}

// --- seeded preferences ----------------------------------------------------------------

TEST(SeededPrefs, AreInTheStoreFromTheStartAndOverrideTheFile) {
    // A real file and not :memory:, because the second run has to find what the first one stored.
    // The new directory means that no older store is there.
    const std::string store = tempDir() + "/prefs.sqlite3";
    const std::vector<std::string> base = {
        "--headless", "--scene", testFile("e2e/scenes/mover.json"), "--frames", "1",
        "--prefs",    store};
    // A copy, so that base stays without --pref for the second run.
    auto args = base;
    // The string row checks where the text is split: the key ends at the first "=" and the type at
    // the first ":" after it, so "a=b:c" survives whole as the value. Since 0.25 has an exact
    // float form, it can be compared for equality below.
    for (const char* p : {"level=int:3", "mainVol=float:0.25", "name=string:a=b:c", "level=int:-4"})
        args.insert(args.end(), {"--pref", p});
    // Frame 0 and the closing frame 1 make up the two states expected below.
    args.insert(args.end(), {"--dump-at", "0"});
    auto r = runWithLines(args);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_EQ(r.states.size(), 2u);
    // Already there at frame 0, before the first frame ran; the last of one key wins.
    const json& prefs = r.states.front()["prefs"];
    EXPECT_EQ(prefs["level"], json({{"type", "int"}, {"value", -4}}));
    EXPECT_EQ(prefs["mainVol"], json({{"type", "float"}, {"value", 0.25}}));
    EXPECT_EQ(prefs["name"], json({{"type", "string"}, {"value", "a=b:c"}}));
    // Seeded values are stored like any other: the next run without --pref finds them.
    auto again = runGame(base);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.dump["prefs"]["level"]["value"], -4);
}

}  // namespace
