// The player-input component in a world: scene data, forwards, enabling with the
// component, the shared loaded asset, and scripts played by the input system.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "runtime/core/Assets.h"
#include "runtime/input/PlayerInput.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;
using platform::Vec2;

// Stands in for the player's behaviours: records the forwarded operations.
class InputRecorder : public platform::Behaviour {
    SL_TYPE(InputRecorder)
  public:
    std::vector<std::string> calls;
    // Lets a test turn input off from inside a forwarded call, while the input component is still
    // delivering that frame's actions.
    bool disableInputOnJump = false;
    void note(const char* what) {
        // Stamped with the frame count at the time of the call. Scene::next() read before a frame
        // gives the same number, which is how the tests predict these strings.
        calls.push_back(std::string(what) + "@" + std::to_string(platform::Time::frameCount()));
    }
    void jump() {
        note("jump");
        if (disableInputOnJump) getComponent<platform::PlayerInput>()->setEnabled(false);
    }
    void climb() { note("climb"); }
    void pull() { note("pull"); }
    void pulloff() { note("pulloff"); }
    void onChrounch() { note("onChrounch"); }
};
// The names given here are what the "op" strings in kForwards refer to, so the two must match
// letter for letter, including "onChrounch", which differs from the action's name "onCrounch".
void InputRecorder::describe(platform::TypeBuilder& t) {
    t.op("jump", &InputRecorder::jump)
        .op("climb", &InputRecorder::climb)
        .op("pull", &InputRecorder::pull)
        .op("pulloff", &InputRecorder::pulloff)
        .op("onChrounch", &InputRecorder::onChrounch);
}
SL_REGISTER(InputRecorder)

// An interactive piece that polls "interact" in an asset reference of its own.
class InteractPoll : public platform::Behaviour {
    SL_TYPE(InteractPoll)
  public:
    platform::Asset<platform::InputActionAsset> inputs;
    int presses = 0;
    void onFrame() override {
        // Looked up afresh each frame, and an unset asset or an unknown action simply counts as no
        // press. The component never enables the asset, so it only sees presses while something
        // else keeps "interact" enabled.
        const platform::InputAction* a = inputs ? inputs->findAction("interact") : nullptr;
        if (a && a->triggered()) ++presses;
    }
};
void InteractPoll::describe(platform::TypeBuilder& t) {
    // The key under which playerScene() fills this field in the scene data.
    t.field("inputs", &InteractPoll::inputs);
}
SL_REGISTER(InteractPoll)

const char* kForwards = R"([
  {"action": "jump", "phase": "performed", "op": "jump"},
  {"action": "climb", "phase": "performed", "op": "climb"},
  {"action": "Pull", "phase": "performed", "op": "pull"},
  {"action": "pulloff", "phase": "performed", "op": "pulloff"},
  {"action": "onCrounch", "phase": "performed", "op": "onChrounch"}
])";

// Builds a scene with the given number of players, which have ids "player0", "player1" and so on
// and names with a capital P, followed by one door. The door's entry begins with a comma, so
// players must be at least 1.
std::string playerScene(int players = 1) {
    std::string objects;
    for (int i = 0; i < players; ++i) {
        if (i) objects += ",";
        objects += R"({"id": "player)" + std::to_string(i) + R"(", "name": "Player)" +
                   std::to_string(i) +
                   R"(", "components": [
          {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json", "forwards": )" +
                   kForwards + R"(}},
          {"type": "InputRecorder"}]})";
    }
    objects += R"(, {"id": "door", "components": [
          {"type": "InteractPoll", "fields": {"inputs": "input/PlayerInputs.json"}}]})";
    return R"({"version": 1, "name": "InputTest", "objects": [)" + objects + "]}";
}

// Loads the scene and keeps pointers to the first player's components and the door. They belong to
// the loaded objects, so they must not be used once those objects are destroyed or another scene
// is loaded.
struct Scene {
    testing_support::TestWorld tw;
    runtime::PlayerInput* input = nullptr;
    InputRecorder* rec = nullptr;
    InteractPoll* door = nullptr;

    explicit Scene(int players = 1) {
        std::string err = tw.load(playerScene(players));
        EXPECT_EQ(err, "");
        // On a failed load the pointers stay null, because a constructor cannot use GoogleTest's
        // fatal assertions. Tests that go on to use them check input first.
        if (!err.empty()) return;
        input = tw.byId("player0")->getComponent<runtime::PlayerInput>();
        rec = tw.byId("player0")->getComponent<InputRecorder>();
        door = tw.byId("door")->getComponent<InteractPoll>();
    }
    void key(Key k, bool down) { runtime::inputDevices().queueKey(k, down); }
    void mouse(bool down) { runtime::inputDevices().queueMouseButton(platform::kMouseLeft, down); }
    // The frame index the next frame will have.
    int next() { return platform::Time::frameCount(); }
    Vec2 movement() { return input->findAction("movement")->readValue<Vec2>(); }
};

// Covers both outcomes of W: the same press climbs at once, and how long it lasts decides whether
// the release also jumps.
TEST(PlayerInput, QuickTapOnWClimbsThenJumpsAndALongHoldOnlyClimbs) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    s.key(Key::W, true);
    // The queued key is applied by the next frame to run, so its number has to be taken before
    // frames() moves the count on. The release below then falls on press + 4.
    const int press = s.next();
    s.tw.frames(4);
    s.key(Key::W, false);
    const int release = s.next();
    s.tw.frames(2);
    EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"climb@" + std::to_string(press),
                                                      "jump@" + std::to_string(release)}));

    // Cleared so that the second half compares only the calls of the long hold.
    s.rec->calls.clear();
    s.key(Key::W, true);
    const int press2 = s.next();
    s.tw.frames(30);
    s.key(Key::W, false);
    s.tw.frames(2);
    EXPECT_EQ(s.rec->calls, std::vector<std::string>{"climb@" + std::to_string(press2)});
}

// At 60 frames a second, the 3-frame click lasts 0.05 s and never reaches the pull's tenth of a
// second. The 20-frame hold reaches it after 6 frames, hence press + 6 below.
TEST(PlayerInput, ShortClickOnlyPullsOffAndALongOnePullsAtATenthOfASecond) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    s.mouse(true);
    s.tw.frames(3);
    s.mouse(false);
    const int release = s.next();
    s.tw.frames(2);
    EXPECT_EQ(s.rec->calls, std::vector<std::string>{"pulloff@" + std::to_string(release)});

    s.rec->calls.clear();
    // The second half uses the right Ctrl key instead of the mouse, which also checks that both
    // are bound to the same pair of actions.
    s.key(Key::RightCtrl, true);
    const int press = s.next();
    s.tw.frames(20);
    s.key(Key::RightCtrl, false);
    const int release2 = s.next();
    s.tw.frames(1);
    EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"pull@" + std::to_string(press + 6),
                                                      "pulloff@" + std::to_string(release2)}));
}

TEST(PlayerInput, DisabledReadsZeroAndForwardsNothing) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    // D stays down to the end of the test, so the zero read while disabled comes from the
    // component being off and not from a released key.
    s.key(Key::D, true);
    s.tw.frame();
    EXPECT_FLOAT_EQ(s.movement().x, 1);

    s.input->setEnabled(false);
    // W, S and the mouse would normally climb, crouch and pull. W and the mouse are released again
    // before input is enabled, while S is left down on purpose to check what happens when it is
    // turned back on.
    s.key(Key::W, true);
    s.key(Key::S, true);
    s.mouse(true);
    s.tw.frames(10);
    s.key(Key::W, false);
    s.mouse(false);
    s.tw.frames(2);
    EXPECT_EQ(s.movement(), Vec2(0, 0));
    EXPECT_TRUE(s.rec->calls.empty());

    s.input->setEnabled(true);
    s.tw.frame();
    EXPECT_FLOAT_EQ(s.movement().x, 1);  // the key still held counts again
    EXPECT_TRUE(s.rec->calls.empty());   // S, held through, is no new press
}

// Guards the delivery loop: one forwarded operation may disable the component while other actions
// of the same frame are still waiting.
TEST(PlayerInput, AnOperationThatDisablesTheComponentStopsTheRestOfTheFrame) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    s.rec->disableInputOnJump = true;
    s.key(Key::W, true);
    s.tw.frame();
    // Released with S pressed in the same frame: jump's operation turns input off before
    // the crouch is delivered.
    s.key(Key::W, false);
    s.key(Key::S, true);
    s.tw.frames(2);
    // The two calls are the climb from the first press and the jump from the release. A third
    // would mean the crouch was delivered after input had been turned off.
    ASSERT_EQ(s.rec->calls.size(), 2u);
    EXPECT_EQ(s.rec->calls[1].rfind("jump@", 0), 0u);
    EXPECT_FALSE(s.input->enabled());
}

// With two players, each component needs actions it can enable and disable alone, while objects
// that refer to the asset file should follow the first player.
TEST(PlayerInput, FirstComponentSharesTheLoadedAssetLaterOnesGetCopies) {
    Scene s(2);
    ASSERT_NE(s.input, nullptr);
    auto* second = s.tw.byId("player1")->getComponent<runtime::PlayerInput>();
    std::string err;
    const auto* loaded =
        runtime::Assets::load<platform::InputActionAsset>("input/PlayerInputs.json", err);
    ASSERT_NE(loaded, nullptr) << err;
    EXPECT_EQ(s.input->actions(), loaded);
    EXPECT_NE(second->actions(), loaded);
    EXPECT_NE(second->actions(), nullptr);

    // The door's field holds the loaded asset: it sees E through the first component.
    s.key(Key::E, true);
    // The door counts a press only on a frame where its action triggers, so this single frame adds
    // exactly one.
    s.tw.frame();
    EXPECT_EQ(s.door->presses, 1);
    // Disabling the second leaves the first (and the door) working.
    second->setEnabled(false);
    // E has to be up for a frame of its own before it goes down again. Otherwise the key would
    // simply stay held and the door would see no second press.
    s.key(Key::E, false);
    s.tw.frame();
    s.key(Key::E, true);
    s.tw.frame();
    EXPECT_EQ(s.door->presses, 2);
    EXPECT_TRUE(s.input->findAction("interact")->enabled());
    // The copies keep separate enabled states: turning off the second player's action left the
    // first one's on, as the line above checks.
    EXPECT_FALSE(second->findAction("interact")->enabled());
    // And disabling the first takes E away from the door too.
    s.input->setEnabled(false);
    s.key(Key::E, false);
    s.tw.frame();
    s.key(Key::E, true);
    s.tw.frame();
    // The count stays at 2 although E was released and pressed again, because the door reads the
    // very asset that the first component has just disabled.
    EXPECT_EQ(s.door->presses, 2);
}

// Checks that the shared asset is not left enabled or marked as taken when its component goes
// away, since later scenes depend on getting it.
TEST(PlayerInput, DestroyedComponentReleasesTheSharedAsset) {
    std::string err;
    const auto* loaded =
        runtime::Assets::load<platform::InputActionAsset>("input/PlayerInputs.json", err);
    ASSERT_NE(loaded, nullptr) << err;
    {
        Scene s;
        ASSERT_EQ(s.input->actions(), loaded);
        platform::destroy(s.tw.byId("player0"));
        s.tw.frame();
        // Checked while the scene is still alive, so it is the destruction of the player, not the
        // teardown of the world, that switched the asset off.
        EXPECT_FALSE(loaded->enabled());
    }
    Scene again;  // a later scene's component gets the shared instance back
    EXPECT_EQ(again.input->actions(), loaded);
    again.key(Key::W, true);
    again.tw.frame();
    // The single climb shows that the reused asset delivers to the new component alone, with no
    // forwards left over from the first scene.
    EXPECT_EQ(again.rec->calls.size(), 1u);
}

TEST(PlayerInput, ReloadedSceneGetsTheSharedAssetAgain) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    const platform::InputActionAsset* shared = s.input->actions();
    // Loads a second time into the same world, which replaces the objects. The pointers in
    // s.input, s.rec and s.door refer to the old ones, so the components are looked up again
    // below.
    ASSERT_EQ(s.tw.load(playerScene()), "");
    auto* again = s.tw.byId("player0")->getComponent<runtime::PlayerInput>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->actions(), shared);
    auto* door = s.tw.byId("door")->getComponent<InteractPoll>();
    s.key(Key::E, true);
    s.tw.frame();
    EXPECT_EQ(door->presses, 1);
}

// Of the three forwards, the first names an action the asset lacks and the second a phase that is
// not accepted. Both are logged rather than failing the load, and the third must still work.
TEST(PlayerInput, UnusableForwardsAreReportedAndSkipped) {
    testing_support::TestWorld tw;
    std::string err = tw.load(R"({"version": 1, "name": "T", "objects": [{"id": "p", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json", "forwards": [
            {"action": "fly", "phase": "performed", "op": "jump"},
            {"action": "jump", "phase": "released", "op": "jump"},
            {"action": "climb", "phase": "started", "op": "climb"}]}},
        {"type": "InputRecorder"}]}]})");
    ASSERT_EQ(err, "");
    EXPECT_TRUE(tw.logged("forward of \"fly\" performed to \"jump\" ignored (no such action)"));
    EXPECT_TRUE(tw.logged("forward of \"jump\" released to \"jump\" ignored"));
    runtime::inputDevices().queueKey(Key::W, true);
    tw.frame();
    auto* rec = tw.byId("p")->getComponent<InputRecorder>();
    ASSERT_EQ(rec->calls.size(), 1u);
    // Compares only the part before the frame number, which does not matter here.
    EXPECT_EQ(rec->calls[0].rfind("climb@", 0), 0u);
}

// Events can be placed by frame or by time, and a call event goes to the handler instead of the
// devices.
TEST(InputSystem, PlaysAScriptIntoTheDevicesAtTheFramesItNames) {
    testing_support::TestWorld tw;
    auto* sys = tw.world().system<runtime::InputSystem>();
    ASSERT_NE(sys, nullptr);
    auto script = std::make_shared<runtime::InputScript>();
    std::string err;
    ASSERT_TRUE(runtime::InputScript::parse(R"({"version": 1, "events": [
        {"frame": 3, "key": "f9", "down": true},
        {"frame": 5, "key": "f9", "down": false},
        {"t": 0.1, "id": 2, "phase": "began", "pos": [40, 300]},
        {"frame": 8, "path": "Player", "op": "jump"}]})",
                                            "s.json", *script, &err))
        << err;
    std::vector<std::string> handed;
    // The handler runs during the frame, so the frame count is used as it stands. The loop below
    // looks after the frame has finished, when the count has already moved on, and so subtracts 1.
    sys->setScript(script, [&](const runtime::ScriptEvent& e) {
        handed.push_back(e.op + "@" + std::to_string(platform::Time::frameCount()));
    });
    std::vector<int> down, up, touched;
    // Ten frames run past the last event, on frame 8, and would reveal a key edge or touch start
    // reported twice.
    for (int f = 0; f < 10; ++f) {
        tw.frame();
        const int frame = platform::Time::frameCount() - 1;
        if (platform::Input::getKeyDown(Key::F9)) down.push_back(frame);
        if (platform::Input::getKeyUp(Key::F9)) up.push_back(frame);
        if (platform::Input::touchCount() &&
            platform::Input::getTouch(0).phase == platform::TouchPhase::Began)
            touched.push_back(frame);
    }
    EXPECT_EQ(down, std::vector<int>{3});
    EXPECT_EQ(up, std::vector<int>{5});
    EXPECT_EQ(touched, std::vector<int>{6});  // frame 6 starts at 0.1 s
    EXPECT_EQ(handed, std::vector<std::string>{"jump@8"});
}

// The path uses the object's name, "Player0", not its id "player0". The operation runs at once,
// with no frame needed, and a path that matches nothing returns false and logs a message.
TEST(InputSystem, CallEventsReachTheOperationAtTheirPath) {
    Scene s;
    ASSERT_NE(s.input, nullptr);
    runtime::ScriptEvent e;
    e.kind = runtime::ScriptEvent::Kind::Call;
    e.path = "Player0";
    e.op = "climb";
    EXPECT_TRUE(runtime::callByPath(s.tw.world(), e));
    EXPECT_EQ(s.rec->calls.size(), 1u);
    e.path = "Nobody";
    EXPECT_FALSE(runtime::callByPath(s.tw.world(), e));
    EXPECT_TRUE(s.tw.logged("input script: no operation \"climb\" at \"Nobody\""));
}

}  // namespace
