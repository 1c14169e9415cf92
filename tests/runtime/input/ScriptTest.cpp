// Input scripts: loader errors, and the player queueing events into the devices at the
// frame they name.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "runtime/input/InputScript.h"

namespace {

using platform::Input;
using platform::Key;
using platform::TouchPhase;
using platform::Vec2;
using runtime::InputScript;
using runtime::ScriptEvent;

// One row of the error table: a whole script document and the exact message the parser must
// produce for it. The text is compared in full, so rewording a message in the parser means editing
// the row here.
struct BadScript {
    const char* json;
    const char* error;
};

// Carries one BadScript per test. GoogleTest puts the instantiation's prefix before the suite
// name, so these run as Errors/ScriptLoader and stay apart from the plain ScriptLoader tests
// below, which don't use this fixture.
class ScriptLoader : public ::testing::TestWithParam<BadScript> {};

// Each message has three parts: the file name given to parse, a JSON pointer to the offending
// value, and what was expected there. The name is only a label here, since the text itself is
// passed in.
TEST_P(ScriptLoader, NamesFilePointerAndExpectation) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(InputScript::parse(GetParam().json, "run.json", s, &err));
    EXPECT_EQ(err, GetParam().error);
}

// Wraps event text in a valid version 1 document by pasting string literals together. The body
// must therefore begin and end with a literal; an expression with std::string in the middle also
// works, because only its two ends are pasted to the wrapper.
#define EV(body) "{\"version\":1,\"events\":[" body "]}"

// Where a row has no "kind", the other keys decide which rule applies: "pos" with "to" is taken as
// a drag, so the complaint is about the absent "seconds". The pointer stops at the event when no
// single key is to blame, as with {"frame":1}, and goes deeper when one is, as with /events/0/kind
// for "wiggle". The "shiftt" row puts a good event first to show that the index counts events,
// giving /events/1. The "dwon" row is complete without the misspelt key, so it shows that unknown
// keys are refused and not skipped.
INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptLoader,
    ::testing::Values(
        BadScript{"\"x\"", "run.json: /: an object"},
        BadScript{"{\"events\":[]}", "run.json: /version: the format version, a whole number"},
        BadScript{"{\"version\":1,\"events\":{}}", "run.json: /events: an array of events"},
        BadScript{EV("5"), "run.json: /events/0: an event object"},
        BadScript{EV("{\"key\":\"a\",\"down\":true}"),
                  "run.json: /events/0: exactly one of \"frame\" and \"t\""},
        BadScript{EV("{\"frame\":1,\"t\":0.5,\"key\":\"a\",\"down\":true}"),
                  "run.json: /events/0: exactly one of \"frame\" and \"t\""},
        BadScript{EV("{\"frame\":-1,\"key\":\"a\",\"down\":true}"),
                  "run.json: /events/0/frame: a frame number (a whole number, 0 or more)"},
        BadScript{EV("{\"frame\":1.5,\"key\":\"a\",\"down\":true}"),
                  "run.json: /events/0/frame: a frame number (a whole number, 0 or more)"},
        BadScript{EV("{\"t\":\"soon\",\"key\":\"a\",\"down\":true}"),
                  "run.json: /events/0/t: seconds (a number, 0 or more)"},
        BadScript{EV("{\"frame\":1,\"key\":\"a\",\"down\":true},{\"frame\":2,\"key\":\"shiftt\","
                     "\"down\":true}"),
                  "run.json: /events/1/key: a key name such as \"a\", \"space\" or \"leftArrow\""},
        BadScript{EV("{\"frame\":1,\"key\":\"a\"}"), "run.json: /events/0/down: true or false"},
        BadScript{
            EV("{\"frame\":1,\"kind\":\"wiggle\"}"),
            "run.json: /events/0/kind: an event kind: key, mouse, mouseMove, touch, drag, ui, "
            "call, set, enable, pad, stick, trigger or padConnected"},
        BadScript{EV("{\"frame\":1}"),
                  "run.json: /events/0: an event kind: key, mouse, mouseMove, touch, drag, ui, "
                  "call, set, enable, pad, stick, trigger or padConnected"},
        BadScript{EV("{\"frame\":1,\"key\":\"a\",\"down\":true,\"dwon\":false}"),
                  "run.json: /events/0/dwon: one of the event keys frame, t, kind, key, down, "
                  "button, pos, id, phase, finger, mouse, to, seconds, path, click, value, op, "
                  "set, enable, pad, stick, trigger, padConnected"},
        BadScript{EV("{\"frame\":1,\"kind\":\"mouse\",\"button\":4,\"down\":true}"),
                  "run.json: /events/0/button: 0, 1, 2, \"left\", \"right\" or \"middle\""},
        BadScript{EV("{\"frame\":1,\"kind\":\"mouse\",\"down\":true,\"pos\":[1]}"),
                  "run.json: /events/0/pos: a position [x, y] in pixels"},
        BadScript{EV("{\"frame\":1,\"kind\":\"mouseMove\"}"),
                  "run.json: /events/0/pos: a position [x, y] in pixels"},
        BadScript{EV("{\"frame\":1,\"kind\":\"touch\",\"phase\":\"lifted\",\"pos\":[0,0]}"),
                  "run.json: /events/0/phase: began, moved, stationary, ended or canceled"},
        BadScript{EV("{\"frame\":1,\"phase\":\"began\",\"id\":-2,\"pos\":[0,0]}"),
                  "run.json: /events/0/id: a finger id (a whole number, 0 or more)"},
        BadScript{EV("{\"frame\":1,\"pos\":[0,0],\"to\":[5,0]}"),
                  "run.json: /events/0/seconds: a duration in seconds (0 to 3600)"},
        BadScript{EV("{\"frame\":1,\"kind\":\"drag\",\"pos\":[0,0],\"seconds\":1}"),
                  "run.json: /events/0/to: a position [x, y] in pixels"},
        BadScript{EV("{\"frame\":1,\"kind\":\"drag\",\"mouse\":true,\"finger\":1,\"pos\":[0,0],"
                     "\"to\":[1,1],\"seconds\":1}"),
                  "run.json: /events/0/finger: no finger on a mouse drag"},
        BadScript{EV("{\"frame\":1,\"kind\":\"ui\",\"path\":\"Canvas/Slider\"}"),
                  "run.json: /events/0: a \"value\" or \"click\": true"},
        BadScript{EV("{\"frame\":1,\"kind\":\"ui\",\"path\":\"\",\"click\":true}"),
                  "run.json: /events/0/path: a non-empty string"},
        BadScript{EV("{\"frame\":1,\"path\":\"Canvas/Slider\",\"value\":[1]}"),
                  "run.json: /events/0/value: a number, true/false or a string"},
        BadScript{EV("{\"frame\":1,\"kind\":\"call\",\"path\":\"Player\"}"),
                  "run.json: /events/0/op: a non-empty string"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"op\":\"go\",\"value\":[1,[2]]}"),
                  "run.json: /events/0/value/1: a number, true/false or a string"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover\",\"value\":1}"),
                  "run.json: /events/0/set: a registered field as Type.field, e.g. Life.dead"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover.speedy\",\"value\":1}"),
                  "run.json: /events/0/set: a registered field as Type.field, e.g. Life.dead"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Nobody.moving\",\"value\":1}"),
                  "run.json: /events/0/set: a registered field as Type.field, e.g. Life.dead"},
        BadScript{EV("{\"frame\":1,\"kind\":\"set\",\"set\":\"Mover.moving\",\"value\":1}"),
                  "run.json: /events/0/path: a non-empty string"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover.moving\"}"),
                  "run.json: /events/0/value: the value for Mover.moving"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover.moving\",\"value\":3}"),
                  "run.json: /events/0/value: expected true or false"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover.velocity\",\"value\":[1,2]}"),
                  "run.json: /events/0/value: expected [x, y, z]"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"enable\":\"Mystery\",\"value\":true}"),
                  "run.json: /events/0/enable: a component type name, e.g. Life"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"enable\":\"Mover\",\"value\":1}"),
                  "run.json: /events/0/value: true or false"},
        BadScript{EV("{\"frame\":1,\"path\":\"Box\",\"enable\":\"Mover\"}"),
                  "run.json: /events/0/value: true or false"},
        // The gamepad.
        BadScript{EV("{\"frame\":1,\"pad\":\"buttonMiddle\",\"down\":true}"),
                  "run.json: /events/0/pad: a pad button such as \"buttonSouth\", \"start\" or "
                  "\"dpad/left\""},
        BadScript{EV("{\"frame\":1,\"pad\":\"start\"}"), "run.json: /events/0/down: true or false"},
        BadScript{EV("{\"frame\":1,\"stick\":\"middle\",\"value\":[0,0]}"),
                  "run.json: /events/0/stick: \"left\" or \"right\""},
        BadScript{EV("{\"frame\":1,\"stick\":\"left\",\"value\":[1.5,0]}"),
                  "run.json: /events/0/value: a stick position [x, y], each from -1 to 1 (y up)"},
        BadScript{EV("{\"frame\":1,\"stick\":\"left\",\"value\":0.5}"),
                  "run.json: /events/0/value: a stick position [x, y], each from -1 to 1 (y up)"},
        BadScript{EV("{\"frame\":1,\"kind\":\"stick\",\"stick\":\"right\"}"),
                  "run.json: /events/0/value: a stick position [x, y], each from -1 to 1 (y up)"},
        BadScript{EV("{\"frame\":1,\"trigger\":\"right\",\"value\":-0.1}"),
                  "run.json: /events/0/value: a trigger value from 0 to 1"},
        BadScript{EV("{\"frame\":1,\"trigger\":\"up\",\"value\":1}"),
                  "run.json: /events/0/trigger: \"left\" or \"right\""},
        BadScript{EV("{\"frame\":1,\"padConnected\":\"yes\"}"),
                  "run.json: /events/0/padConnected: true or false"}));

// None of these events states its kind; "op", "set" and "enable" are what tell them apart,
// although all three also carry "path" and "value".
TEST(ScriptLoader, ReadsSetEnableAndCallsWithSeveralArguments) {
    InputScript s;
    std::string err;
    // A fatal check, because the indexing below would be meaningless after a failed parse; the
    // streamed text shows the loader's own message.
    ASSERT_TRUE(InputScript::parse(
        EV("{\"frame\":0,\"path\":\"Box\",\"op\":\"setPlanarVelocity\",\"value\":[3,1.5]},"
           "{\"frame\":1,\"path\":\"Box\",\"set\":\"Mover.velocity\",\"value\":[0,0,2]},"
           "{\"frame\":2,\"path\":\"Box\",\"enable\":\"Mover\",\"value\":false}"),
        "ok.json", s, &err))
        << err;
    const auto& e = s.events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Call);
    // An array given to a call becomes one argument per element, kept in values and flagged by
    // hasValues.
    ASSERT_TRUE(e[0].hasValues);
    ASSERT_EQ(e[0].values.size(), 2u);
    // The number's spelling picks its type: 3 arrives as an integer and 1.5 as a float, within the
    // same array.
    EXPECT_EQ(e[0].values[0].kind, platform::ArgKind::Int);
    EXPECT_EQ(e[0].values[1].kind, platform::ArgKind::Float);
    EXPECT_FLOAT_EQ(e[0].values[1].f, 1.5f);
    EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Set);
    // "Mover.velocity" is split at the dot into component and field.
    EXPECT_EQ(e[1].component, "Mover");
    EXPECT_EQ(e[1].field, "velocity");
    // The new field value is held as JSON text, unlike a call's arguments, which are already
    // converted to typed values.
    EXPECT_EQ(e[1].fieldValue, "[0,0,2]");
    EXPECT_EQ(e[2].kind, ScriptEvent::Kind::Enable);
    EXPECT_EQ(e[2].component, "Mover");
    // For an enable event, value holds the state to set, so false here means the component is to
    // be switched off.
    EXPECT_FALSE(e[2].value.b);
}

// Failures that concern the document as a whole are reported at the root pointer "/", in the same
// three-part form as the others.
TEST(ScriptLoader, RefusesBrokenJsonAndHugeNumbers) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(InputScript::parse("{\"version\":1,\"events\":[", "cut.json", s, &err));
    // rfind with position 0 matches only at the start, so this is a prefix test. The detail inside
    // the parentheses is left open and shown if the check fails.
    EXPECT_EQ(err.rfind("cut.json: /: valid JSON (", 0), 0u) << err;
    // A 400-digit number is beyond the range of a double, which ends near 1.8e308. It has to be
    // refused as bad JSON before the frame rule is reached.
    EXPECT_FALSE(
        InputScript::parse(EV("{\"frame\":" + std::string(400, '8') + "}"), "big.json", s, &err));
    EXPECT_EQ(err.rfind("big.json: /: valid JSON (", 0), 0u) << err;
    // load reports a file it can't open through the same error string, with the path in the place
    // of the file name.
    EXPECT_FALSE(InputScript::load("/nonexistent/run.json", s, &err));
    EXPECT_EQ(err, "/nonexistent/run.json: /: a readable file");
}

// Only the mouse event spells out its kind. The rest rely on their keys: "pos" alone is a mouse
// move, "phase" makes a touch, "to" a drag, "path" with "value" or "click" a ui event, and "op" a
// call.
TEST(ScriptLoader, ReadsEveryKind) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse(
        EV("{\"frame\":0,\"key\":\"return\",\"down\":true},"
           "{\"t\":0.5,\"kind\":\"mouse\",\"button\":\"right\",\"down\":false,\"pos\":[3,4]},"
           "{\"frame\":2,\"pos\":[7,8]},"
           "{\"frame\":3,\"id\":2,\"phase\":\"cancelled\",\"pos\":[1,2]},"
           "{\"frame\":4,\"mouse\":true,\"pos\":[0,0],\"to\":[9,0],\"seconds\":0.25},"
           "{\"frame\":5,\"path\":\"Canvas/Volume\",\"value\":0.5},"
           "{\"frame\":6,\"path\":\"Canvas/Start\",\"click\":true},"
           "{\"frame\":7,\"path\":\"Player\",\"op\":\"jump\"}"),
        "ok.json", s, &err))
        << err;
    const auto& e = s.events();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Key);
    // "return" is accepted as a name for Enter.
    EXPECT_EQ(e[0].key, Key::Enter);
    EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Mouse);
    EXPECT_EQ(e[1].button, platform::kMouseRight);
    // An event timed with "t" keeps its seconds as written; turning them into a frame is left to
    // the player.
    EXPECT_DOUBLE_EQ(e[1].t, 0.5);
    EXPECT_EQ(e[2].kind, ScriptEvent::Kind::MouseMove);
    EXPECT_EQ(e[3].kind, ScriptEvent::Kind::Touch);
    // The spelling with two l's is accepted as well as the "canceled" named in the error message.
    EXPECT_EQ(e[3].phase, TouchPhase::Canceled);
    EXPECT_EQ(e[4].kind, ScriptEvent::Kind::Drag);
    // This flag separates a mouse drag from a finger drag; both have the same kind.
    EXPECT_TRUE(e[4].mouse);
    EXPECT_EQ(e[5].kind, ScriptEvent::Kind::Ui);
    EXPECT_EQ(e[5].value.kind, platform::ArgKind::Float);
    EXPECT_TRUE(e[6].click);
    EXPECT_EQ(e[7].kind, ScriptEvent::Kind::Call);
    EXPECT_EQ(e[7].op, "jump");
}

// Runs frames as the input step does: script, then the devices.
struct Player {
    // Seconds per frame at 60 frames a second. The frame numbers expected for events timed with
    // "t" and for drags depend on it.
    static constexpr double kStep = 1.0 / 60;
    InputScript script;
    // Held by pointer because it can only be built once the constructor has parsed the script.
    // Being declared after script, it is also destroyed before it.
    std::unique_ptr<runtime::ScriptPlayer> player;
    // Log of the events passed to the callback, written as path.op@frame, or path@frame when there
    // is no op.
    std::vector<std::string> handed;
    // The frame the next step() will run; after a step it is already one ahead of what the devices
    // show.
    int frame = 0;

    // The devices are shared by the whole process, so they are cleared before the script starts.
    // The parse check is a non-fatal one because GoogleTest's fatal assertions can't be used in a
    // constructor.
    explicit Player(const char* json) {
        runtime::inputDevices().reset();
        std::string err;
        EXPECT_TRUE(InputScript::parse(json, "test.json", script, &err)) << err;
        player = std::make_unique<runtime::ScriptPlayer>(script);
    }
    // Leaves no held key, button or finger behind for the next test.
    ~Player() { runtime::inputDevices().reset(); }
    // Runs one frame. The player queues what is due, applyQueued makes it visible through Input,
    // and only then does the frame number advance, so the callback and any recorder read the
    // number of the frame being run.
    void step() {
        // Time is computed from the frame number and not summed step by step, which keeps rounding
        // errors from piling up. The lambda gets the events that don't belong to a device, such as
        // ui and call.
        player->step(frame, frame * kStep, runtime::inputDevices(), [&](const ScriptEvent& e) {
            handed.push_back(e.path + (e.op.empty() ? "" : "." + e.op) + "@" +
                             std::to_string(frame));
        });
        // Until this runs, the queued events can't be seen through Input; a test that checks state
        // must do so after step().
        runtime::inputDevices().applyQueued();
        ++frame;
    }
};

// Records the frames in which each change is visible over ten frames, so an event that comes
// early, late or twice makes a list differ.
TEST(ScriptPlayer, KeysAndTouchesReachTheDevicesInTheFrameTheyName) {
    Player p(
        EV("{\"frame\":2,\"key\":\"w\",\"down\":true},"
           "{\"frame\":4,\"key\":\"w\",\"down\":false},"
           "{\"frame\":3,\"id\":1,\"phase\":\"began\",\"pos\":[100,200]},"
           "{\"t\":0.1,\"id\":1,\"phase\":\"ended\",\"pos\":[100,260]}"));
    std::vector<int> downs, ups, began, ended;
    for (int f = 0; f < 10; ++f) {
        p.step();
        if (Input::getKeyDown(Key::W)) downs.push_back(f);
        if (Input::getKeyUp(Key::W)) ups.push_back(f);
        // The count is checked first because asking for a finger that isn't there yields a default
        // touch, whose phase must not be mistaken for an event.
        if (Input::touchCount() && Input::getTouch(0).phase == TouchPhase::Began)
            began.push_back(f);
        if (Input::touchCount() && Input::getTouch(0).phase == TouchPhase::Ended)
            ended.push_back(f);
    }
    // A single entry also proves that "down" lasts one frame, although the key stays held until
    // frame 4.
    EXPECT_EQ(downs, std::vector<int>{2});
    EXPECT_EQ(ups, std::vector<int>{4});
    EXPECT_EQ(began, std::vector<int>{3});
    EXPECT_EQ(ended, std::vector<int>{6});  // t = 0.1 s is frame 6 at 60 frames a second
    EXPECT_TRUE(p.player->finished());
}

// The drag starts in frame 1 and, at three frames long, ends in frame 4. Running seven frames
// leaves two in which the finger must be gone.
TEST(ScriptPlayer, FingerDragMovesEveryFrameAndEndsAtItsTarget) {
    Player p(EV("{\"frame\":1,\"finger\":4,\"pos\":[0,0],\"to\":[60,30],\"seconds\":0.05}"));
    std::vector<std::pair<TouchPhase, Vec2>> seen;
    for (int f = 0; f < 7; ++f) {
        p.step();
        // Frames without a finger add nothing, so seen[0] belongs to frame 1 and not to frame 0.
        if (Input::touchCount())
            seen.emplace_back(Input::getTouch(0).phase, Input::getTouch(0).position);
    }
    // 0.05 s is three frames: began, two moves, then the end at the target.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, TouchPhase::Began);
    EXPECT_EQ(seen[0].second, Vec2(0, 0));
    EXPECT_EQ(seen[1].first, TouchPhase::Moved);
    // One of three frames has passed, so the finger is a third of the way: 60/3 = 20 across and
    // 30/3 = 10 up the y axis.
    EXPECT_EQ(seen[1].second, Vec2(20, 10));
    EXPECT_EQ(seen[2].second, Vec2(40, 20));
    EXPECT_EQ(seen[3].first, TouchPhase::Ended);
    EXPECT_EQ(seen[3].second, Vec2(60, 30));
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);  // gone: a default touch
    EXPECT_TRUE(p.player->finished());
}

// 0.1 s is six frames and the distance is 60 pixels, so the pointer moves 10 pixels a frame.
TEST(ScriptPlayer, MouseDragPressesMovesAndReleases) {
    Player p(EV("{\"frame\":0,\"mouse\":true,\"pos\":[10,10],\"to\":[70,10],\"seconds\":0.1}"));
    p.step();
    // The press falls in the starting frame, with the pointer already at the start position.
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 10));
    p.step();
    p.step();
    p.step();
    EXPECT_TRUE(Input::getMouseButton(0));
    // Three frames after the start: 10 + 3 * 10 = 40, with the button still held.
    EXPECT_EQ(Input::mousePosition(), Vec2(40, 10));
    p.step();
    p.step();
    // Frame 5, the last one before the end; the button must not be released early.
    EXPECT_FALSE(Input::getMouseButtonUp(0));
    p.step();  // frame 6: 0.1 s after the start
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(70, 10));
}

// Ui and call events are not queued to the devices; the player passes them to its callback, which
// logs them here.
TEST(ScriptPlayer, HandsUiAndCallEventsToTheDriverInOrder) {
    Player p(
        EV("{\"frame\":1,\"path\":\"Player\",\"op\":\"jump\"},"
           "{\"frame\":1,\"path\":\"Canvas/Start\",\"click\":true},"
           "{\"frame\":0,\"path\":\"Canvas/Volume\",\"value\":1}"));
    p.step();
    p.step();
    p.step();
    // The volume event is listed last but is due first. The two in frame 1 keep the order in which
    // the script lists them.
    EXPECT_EQ(p.handed,
              (std::vector<std::string>{"Canvas/Volume@0", "Player.jump@1", "Canvas/Start@1"}));
}

// Events are sorted once by when they fall due, frame- and second-timed alike; whatever
// falls due in one frame still starts in file order.
TEST(ScriptPlayer, EventsListedOutOfOrderStartWhenDueAndInFileOrder) {
    // A time between two frames waits for the later one: 0.02 s is 1.2 frames, so B starts in
    // frame 2, after both events of frame 1.
    Player p(
        EV("{\"frame\":3,\"path\":\"A\",\"op\":\"late\"},"
           "{\"t\":0.02,\"path\":\"B\",\"op\":\"second\"},"
           "{\"frame\":1,\"path\":\"C\",\"op\":\"early\"},"
           "{\"frame\":3,\"path\":\"D\",\"op\":\"late\"},"
           "{\"t\":0.0,\"path\":\"E\",\"op\":\"first\"},"
           "{\"frame\":1,\"path\":\"F\",\"op\":\"early\"}"));
    for (int i = 0; i < 5; ++i) p.step();
    EXPECT_EQ(p.handed, (std::vector<std::string>{"E.first@0", "C.early@1", "F.early@1",
                                                  "B.second@2", "A.late@3", "D.late@3"}));
    EXPECT_TRUE(p.player->finished());
}

// An event is due once its frame has been reached or passed. Testing for an exact match would lose
// whatever lies before the first frame played.
TEST(ScriptPlayer, LateStartStillPlaysPastEvents) {
    Player p(EV("{\"frame\":0,\"key\":\"space\",\"down\":true}"));
    // Skips frames 0 to 4 without running them, so the first step already lies past the event.
    p.frame = 5;
    p.step();
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
}

}  // namespace

namespace {

// Writes the device state that the recorder test drives as one line of text, so two runs can be
// compared frame by frame and a mismatch can be read in the test output. An input added to that
// script has to be added here too, or a difference in it goes unnoticed.
std::string snapshot() {
    std::string s;
    // After each key name, + or - says whether it is held, v that it went down in this frame and ^
    // that it came up in this frame.
    for (Key k : {Key::D, Key::Space, Key::F12})
        s += std::string(platform::keyName(k)) + (Input::getKey(k) ? "+" : "-") +
             (Input::getKeyDown(k) ? "v" : "") + (Input::getKeyUp(k) ? "^" : "") + " ";
    // std::to_string prints six decimals, so smaller differences in position don't show.
    const Vec2 m = Input::mousePosition();
    s += "m(" + std::to_string(m.x) + "," + std::to_string(m.y) + ")";
    for (int b = 0; b < 3; ++b) s += Input::getMouseButton(b) ? "1" : "0";
    s += Input::padConnected() ? " pad" : " nopad";
    for (auto b : {platform::PadButton::South, platform::PadButton::Start})
        s += std::string(platform::padButtonName(b)) + (Input::getPadButton(b) ? "+" : "-") +
             (Input::getPadButtonDown(b) ? "v" : "") + (Input::getPadButtonUp(b) ? "^" : "");
    const Vec2 st = Input::padStick(platform::PadStick::Left);
    s += " ls(" + std::to_string(st.x) + "," + std::to_string(st.y) + ") rt" +
         std::to_string(Input::padTrigger(platform::PadTrigger::Right));
    // Touches are written in the order the devices list them, so that order must also match
    // between the runs.
    for (int i = 0; i < Input::touchCount(); ++i) {
        const platform::Touch t = Input::getTouch(i);
        s += " t" + std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) +
             "@" + std::to_string(t.position.x) + "," + std::to_string(t.position.y);
    }
    return s;
}

// Plays a script while recording it, then plays the recording on freshly reset devices and expects
// the same state in all twenty frames.
TEST(InputRecorder, RecordedScriptPlaysBackTheSameFrames) {
    // Mixes the awkward cases: a key pressed and released within frame 2, a touch that begins and
    // ends within frame 4, a finger drag (frames 5 to 11) overlapping a mouse drag (6 to 9), an
    // event timed in seconds, and a pad that is used and then disconnected.
    const char* original =
        EV("{\"frame\":1,\"key\":\"d\",\"down\":true},"
           "{\"frame\":2,\"key\":\"space\",\"down\":true},{\"frame\":2,\"key\":\"space\",\"down\":"
           "false},"
           "{\"frame\":3,\"kind\":\"mouse\",\"button\":\"right\",\"down\":true,\"pos\":[5,6]},"
           "{\"frame\":4,\"id\":3,\"phase\":\"began\",\"pos\":[10,10]},"
           "{\"frame\":4,\"id\":3,\"phase\":\"ended\",\"pos\":[12,10]},"
           "{\"frame\":5,\"finger\":1,\"pos\":[0,0],\"to\":[90,0],\"seconds\":0.1},"
           "{\"frame\":6,\"mouse\":true,\"pos\":[1,1],\"to\":[31,1],\"seconds\":0.05},"
           "{\"t\":0.2,\"key\":\"f12\",\"down\":true},{\"frame\":14,\"key\":\"d\",\"down\":false},"
           "{\"frame\":7,\"pad\":\"buttonSouth\",\"down\":true},"
           "{\"frame\":8,\"stick\":\"left\",\"value\":[0.75,-0.5]},"
           "{\"frame\":9,\"stick\":\"left\",\"value\":[0.75,0.5]},"
           "{\"frame\":9,\"trigger\":\"right\",\"value\":0.6},"
           "{\"frame\":10,\"pad\":\"start\",\"down\":true},"
           "{\"frame\":12,\"padConnected\":false}");
    std::vector<std::string> first, second;
    std::string recorded;
    {
        Player p(original);
        // Created after the player, so it is destroyed first and its reference to p.frame stays
        // valid throughout. The callback supplies the frame number to record.
        runtime::InputRecorder rec(runtime::inputDevices(), [&] { return p.frame; });
        // The last scripted event is in frame 14, so twenty frames cover the whole script and some
        // quiet frames after it.
        for (int f = 0; f < 20; ++f) {
            p.step();
            first.push_back(snapshot());
        }
        // Guards against a recording that is nearly empty.
        EXPECT_GT(rec.size(), 10u);
        // Copied to the outer scope because the recorder ends with this block, before the replay
        // begins.
        recorded = rec.text();
    }
    Player again(recorded.c_str());
    for (int f = 0; f < 20; ++f) {
        again.step();
        second.push_back(snapshot());
    }
    // Compares the frames as text, including the marks that last a single frame, so a replay
    // shifted by one frame fails.
    EXPECT_EQ(first, second);
    EXPECT_NE(first[12], first[13]);  // the script did something worth comparing
}

// Uses its own devices and not the shared ones. No input is queued, so no frame source is given;
// only the failure to write matters, and save returns it as text.
TEST(InputRecorder, SaveReportsAnUnwritablePath) {
    runtime::InputDevices devices;
    runtime::InputRecorder rec(devices, nullptr);
    EXPECT_EQ(rec.save("/nonexistent/dir/rec.json"),
              "/nonexistent/dir/rec.json: cannot write the recorded input");
}

}  // namespace
