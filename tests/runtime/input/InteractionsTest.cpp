// Phase sequences of one action "a" for each interaction and action type, on small assets
// written in the test.
#include <functional>

#include "InputRig.h"

namespace {

using inputtest::Rig;
using platform::Key;
using platform::Vec2;
using Queue = std::function<void(runtime::InputDevices&)>;

// One row of the table: an action and its bindings as JSON text, the input to feed in by frame,
// and the exact log expected. Because the whole log is compared, an extra, missing or reordered
// callback fails the case.
struct PhaseCase {
    const char* name;
    const char* action;    // the action object
    const char* bindings;  // the bindings array's content
    // Frame number (1-based) -> events queued before it; frames run up to the last + 3.
    std::vector<std::pair<int, Queue>> events;
    std::vector<std::string> log;
    // Runs after the rig has reset the devices, so state it sets up, such as a key already down,
    // is still there when the asset is enabled.
    std::function<void(Rig&)> before = nullptr;  // runs before the asset is enabled
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

// The action object with the case's bindings nested in it.
std::string assetJson(const PhaseCase& c) {
    std::string action = c.action;
    // Inserts the bindings just before the last closing brace. The text begins with a comma, so
    // the action object must already have at least one member: {"name": "a"} becomes {"name": "a",
    // "bindings": [...]}.
    action.insert(action.rfind('}'), std::string(R"(, "bindings": [)") + c.bindings + "]");
    return std::string(R"({"version": 1, "maps": [{"name": "M", "actions": [)") + action + "]}]}";
}

class Phases : public ::testing::TestWithParam<PhaseCase> {};

// Each case builds a fresh asset, plays its events frame by frame and compares the complete
// callback log.
TEST_P(Phases, FollowTheInteraction) {
    const PhaseCase& c = GetParam();
    runtime::inputDevices().reset();
    std::string err;
    auto parsed = platform::InputActionAsset::parse(assetJson(c), "case.json", &err);
    ASSERT_NE(parsed, nullptr) << err;
    Rig r;
    // Replaces the player asset that the rig's constructor made with the one parsed from the case.
    // release() gives up ownership first, so only the rig deletes it. The cast relies on parse
    // returning a runtime::ActionAsset.
    r.asset.reset(static_cast<runtime::ActionAsset*>(parsed.release()));
    if (c.before) c.before(r);
    r.asset->enable();
    // Subscribed after enabling, so a callback fired inside enable() would not be logged. The
    // startIfHeld case expects "a started @1", which means the check for a held key shows up in
    // the first step.
    r.record();
    int last = 0;
    for (const auto& e : c.events) last = std::max(last, e.first);
    // The three extra frames catch callbacks that come too late or too often. With events on
    // frames 1 and 3, the loop runs to frame 6. A case whose hold should complete needs its last
    // event far enough out, since time stops with the loop.
    for (int f = 1; f <= last + 3; ++f) {
        // Events for the same frame are queued in table order and then applied together by one
        // step.
        for (const auto& e : c.events)
            if (e.first == f) e.second(r.dev);
        r.step();
    }
    EXPECT_EQ(r.log, c.log);
}

Queue key(Key k, bool down) {
    // Captures by value because the lambda runs long after key() has returned.
    return [=](runtime::InputDevices& d) { d.queueKey(k, down); };
}
Queue move(float x, float y) {
    return [=](runtime::InputDevices& d) { d.queueMouseMove({x, y}); };
}
// BTN and KEY join adjacent string literals, so their arguments must be literals themselves.
// KEY("<Keyboard>/q", "") yields {"path": "<Keyboard>/q", "interactions": ""}.
#define BTN(inter) R"({"name": "a", "type": "button", "interactions": ")" inter R"("})"
#define KEY(path, inter) R"({"path": ")" path R"(", "interactions": ")" inter R"("})"

const PhaseCase kCases[] = {
    {"PressAndRelease",
     BTN(""),
     KEY("<Keyboard>/q", "Press(behavior=2)"),
     {{1, key(Key::Q, true)}, {3, key(Key::Q, false)}},
     {"a started @1", "a performed @1", "a performed @3"}},
    {"ReleaseOnly",
     BTN(""),
     KEY("<Keyboard>/q", "Press(behavior=1)"),
     {{1, key(Key::Q, true)}, {3, key(Key::Q, false)}},
     {"a started @1", "a performed @3"}},
    {"HoldWithTheDefaultDuration",
     BTN("Hold"),
     KEY("<Keyboard>/q", ""),
     {{1, key(Key::Q, true)}, {30, key(Key::Q, false)}},
     {"a started @1", "a performed @25", "a canceled @30"}},  // 24 frames = 0.4 s
    {"BindingInteractionOverridesTheAction",
     BTN("Hold"),
     KEY("<Keyboard>/q", "Tap(duration=0.5)"),
     {{1, key(Key::Q, true)}, {21, key(Key::Q, false)}},
     {"a started @1", "a performed @21"}},
    {"TapThenHoldOnOneBindingQuickRelease",
     BTN(""),
     KEY("<Keyboard>/q", "Tap,Hold"),
     {{1, key(Key::Q, true)}, {5, key(Key::Q, false)}},
     {"a started @1", "a performed @5"}},
    // The tap gives up at 0.2 s and the hold carries on without a break.
    {"TapThenHoldOnOneBindingLongPress",
     BTN(""),
     KEY("<Keyboard>/q", "Tap,Hold"),
     {{1, key(Key::Q, true)}, {40, key(Key::Q, false)}},
     {"a started @1", "a performed @25", "a canceled @40"}},
    {"TwoKeysOneButtonReleasesOnlyWithTheLast",
     BTN(""),
     KEY("<Keyboard>/q", "") "," KEY("<Keyboard>/e", ""),
     {{1, key(Key::Q, true)},
      {2, key(Key::E, true)},
      {3, key(Key::Q, false)},
      {5, key(Key::E, false)}},
     {"a started @1", "a performed @1", "a canceled @5"}},
    {"ValueFollowsACompositeUntilItRests",
     R"({"name": "a", "type": "value"})",
     R"({"composite": "2DVector", "parts": {"up": "<Keyboard>/w", "right": "<Keyboard>/d"}})",
     {{1, key(Key::D, true)},
      {2, key(Key::W, true)},
      {3, key(Key::D, false)},
      {4, [](auto& d) { d.queueKey(Key::W, false); }}},
     {"a started @1", "a performed @1", "a performed @2", "a performed @3", "a canceled @4"}},
    {"PassThroughReportsEveryChange",
     R"({"name": "a", "type": "passThrough"})",
     KEY("<Mouse>/position", ""),
     {{1, move(1, 2)}, {2, move(1, 2)}, {3, move(5, 2)}},
     {"a performed @1", "a performed @3"}},
    {"StartIfHeldSeesAKeyAlreadyHeld",
     R"({"name": "a", "type": "button", "startIfHeld": true})",
     KEY("<Keyboard>/q", ""),
     {{2, key(Key::Q, false)}},
     {"a started @1", "a performed @1", "a canceled @2"},
     [](Rig& r) {
         r.dev.queueKey(Key::Q, true);
         // Applied at once rather than left queued, so Q is already down when the asset is enabled
         // instead of arriving as a press in frame 1.
         r.dev.applyQueued();
     }},
    {"WithoutTheCheckAHeldKeyWaitsForTheNextPress",
     BTN(""),
     KEY("<Keyboard>/q", ""),
     {{2, key(Key::Q, false)}, {3, key(Key::Q, true)}},
     {"a started @3", "a performed @3"},
     [](Rig& r) {
         r.dev.queueKey(Key::Q, true);
         // The same starting state as the case above, but without startIfHeld. The release on
         // frame 2 logs nothing because the action never started, and only the new press on frame
         // 3 counts.
         r.dev.applyQueued();
     }},
    {"PrimaryTouchPressesLikeAButton",
     BTN(""),
     KEY("<Touchscreen>/primaryTouch/press", ""),
     {{1,
       [](auto& d) {
           d.queueTouch(3, platform::TouchPhase::Began, {5, 5});
       }},
      {2,
       [](auto& d) {
           d.queueTouch(3, platform::TouchPhase::Ended, {5, 5});
       }}},
     {"a started @1", "a performed @1", "a canceled @2"}},
    {"HoldOfZeroPerformsOnPress",
     BTN(""),
     KEY("<Mouse>/rightButton", "Hold(duration=0)"),
     {{1, [](auto& d) { d.queueMouseButton(platform::kMouseRight, true); }},
      {2, [](auto& d) { d.queueMouseButton(platform::kMouseRight, false); }}},
     {"a started @1", "a performed @1", "a canceled @2"}},
};

// The case name becomes part of the test's name, so it must be unique and use only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, Phases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the value directly and needs no log, so it does without the rig and has to reset the
// shared devices itself, before and after.
TEST(Phases, DiagonalOfACompositeHasLengthOne) {
    std::string err;
    auto asset = platform::InputActionAsset::parse(R"({"version": 1, "maps": [{"name": "M",
        "actions": [{"name": "a", "type": "value", "bindings": [
        {"composite": "2DVector", "parts": {"up": "<Keyboard>/w", "left": "<Keyboard>/a"}}]}]}]})",
                                                   "d.json", &err);
    ASSERT_NE(asset, nullptr) << err;
    runtime::InputDevices& d = runtime::inputDevices();
    d.reset();
    asset->enable();
    d.queueKey(Key::W, true);
    d.queueKey(Key::A, true);
    // One call applies both queued keys, so the value is read with W and A down together. The time
    // of 1 is arbitrary, since nothing here depends on duration.
    runtime::ActionSystem::get().beginFrame(1, d);
    const Vec2 v = asset->findAction("a")->readValue<Vec2>();
    // Up and left alone would give (-1, 1), of length 1.414. Dividing by that length gives about
    // (-0.7071, 0.7071), so walking diagonally is no faster.
    EXPECT_NEAR(v.x, -0.70710678f, 1e-6);
    EXPECT_NEAR(v.y, 0.70710678f, 1e-6);
    d.reset();
}

}  // namespace
