// The player-input component on the player object, with the scene pointing at the
// definition file: forwards to the player's operations, enabling with the component, and
// "interact" polled through an asset reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/androidTouch.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

using platform::Key;
using platform::Vec2;
using Lines = std::vector<std::string>;

namespace {

// Stands in for the player's operations.
class PlayerOps : public platform::Behaviour {
    SL_TYPE(PlayerOps)
  public:
    Lines calls;
    // Stamps each call with the current frame, so the tests can check when an operation ran as
    // well as that it ran.
    void note(const char* what) {
        calls.push_back(std::string(what) + " @" + std::to_string(platform::Time::frameCount()));
    }
    void jump() { note("jump"); }
    void climb() { note("climb"); }
    void pull() { note("pull"); }
    void pulloff() { note("pulloff"); }
    void onChrounch() { note("onChrounch"); }
};
// The names given here are what the "op" entries in the scene's forwards refer to, so renaming one
// without the other breaks the forward.
void PlayerOps::describe(platform::TypeBuilder& t) {
    t.op("jump", &PlayerOps::jump)
        .op("climb", &PlayerOps::climb)
        .op("pull", &PlayerOps::pull)
        .op("pulloff", &PlayerOps::pulloff)
        .op("onChrounch", &PlayerOps::onChrounch);
}
// Makes the type known under its name, which the scene text below uses to create the component.
SL_REGISTER(PlayerOps)

// A door that polls "interact" in its own reference to the asset.
class DoorPoll : public platform::Behaviour {
    SL_TYPE(DoorPoll)
  public:
    // Filled from the scene with the same path that the player's component uses. The door never
    // enables anything itself; it relies on the player's component for that, as the disabling test
    // shows.
    platform::Asset<platform::InputActionAsset> inputs;
    std::vector<int> frames;
    void onFrame() override {
        // The reference may be empty and the action may be absent; in both cases the door records
        // nothing.
        const platform::InputAction* a = inputs ? inputs->findAction("interact") : nullptr;
        if (a && a->triggered()) frames.push_back(platform::Time::frameCount());
    }
};
void DoorPoll::describe(platform::TypeBuilder& t) {
    t.field("inputs", &DoorPoll::inputs);
}
SL_REGISTER(DoorPoll)

const char* kScene = R"({"version": 1, "objects": [
  {"id": "player", "name": "Player", "tag": "Player", "components": [
    {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json", "forwards": [
      {"action": "jump", "phase": "performed", "op": "jump"},
      {"action": "climb", "phase": "performed", "op": "climb"},
      {"action": "Pull", "phase": "performed", "op": "pull"},
      {"action": "pulloff", "phase": "performed", "op": "pulloff"},
      {"action": "onCrounch", "phase": "performed", "op": "onChrounch"}]}},
    {"type": "PlayerOps"},
    {"type": "androidTouch"}]},
  {"id": "door", "components": [{"type": "DoorPoll", "fields": {"inputs": "input/PlayerInputs.json"}}]}
]})";

// Loads the scene and runs one frame before each test, so the components have started by the time
// the first key is queued.
struct PlayerObject : ::testing::Test {
    // The devices are shared by the whole process, unlike the world, so they are reset both before
    // and after each test; a key left down would otherwise reach the next one.
    runtime::InputDevices& dev = runtime::inputDevices();
    testing_support::TestWorld w;
    platform::PlayerInput* input = nullptr;
    PlayerOps* ops = nullptr;
    DoorPoll* door = nullptr;

    void SetUp() override {
        dev.reset();
        ASSERT_EQ(w.load(kScene), "");
        input = w.byId("player")->getComponent<platform::PlayerInput>();
        ops = w.byId("player")->getComponent<PlayerOps>();
        door = w.byId("door")->getComponent<DoorPoll>();
        ASSERT_TRUE(input && ops && door);
        w.frame();
    }
    void TearDown() override { dev.reset(); }
    // Takes two frames, one with the key down and one with it up. A queued change takes effect in
    // the frame that follows it.
    void tap(Key k) {
        dev.queueKey(k, true);
        w.frame();
        dev.queueKey(k, false);
        w.frame();
    }
    // Held for 8 frames because Pull needs its button down for 0.1 s, which is reached 6 frames
    // after the press; a plain tap would give only pulloff.
    void click() {
        dev.queueMouseButton(platform::kMouseLeft, true);
        w.frames(8);
        dev.queueMouseButton(platform::kMouseLeft, false);
        w.frame();
    }
    Vec2 movement() { return input->findAction("movement")->readValue<Vec2>(); }
    // The count read between frames is the number that the next frame will run under, so a key
    // queued now is seen on this frame.
    int next() const { return platform::Time::frameCount(); }
};

}  // namespace

// Follows the frames through the helpers: the W tap takes f and f+1, the S tap f+2 and f+3, the
// click f+4 to f+12, and the arrow key starts on f+13. W serves two actions, climb on the frame it
// goes down and jump on the frame it comes up.
TEST_F(PlayerObject, EveryEventActionReachesItsOperation) {
    const int f = next();
    tap(Key::W);  // f: climb, f+1: jump
    tap(Key::S);  // f+2
    click();      // press f+4, pull 6 frames later, release f+12
    tap(Key::DownArrow);
    EXPECT_EQ(
        ops->calls,
        (Lines{"climb @" + std::to_string(f), "jump @" + std::to_string(f + 1),
               "onChrounch @" + std::to_string(f + 2), "pull @" + std::to_string(f + 10),
               "pulloff @" + std::to_string(f + 12), "onChrounch @" + std::to_string(f + 13)}));
    EXPECT_NE(w.byId("player")->getComponent<game::androidTouch>(), nullptr);
}

TEST_F(PlayerObject, InteractIsTriggeredForTheFrameOfThePressOnly) {
    const int f = next();
    dev.queueKey(Key::E, true);
    w.frames(3);
    dev.queueKey(Key::E, false);
    w.frame();
    // The key is down for three frames but the door sees it on the first alone, so a held key
    // cannot open it again and again.
    EXPECT_EQ(door->frames, std::vector<int>{f});
}

TEST_F(PlayerObject, DisabledComponentReadsNoMovementAndForwardsNothing) {
    // D stays down through the whole test, so the zero further on comes from disabling the
    // component and not from a released key.
    dev.queueKey(Key::D, true);
    w.frame();
    EXPECT_EQ(movement().x, 1.0f);
    input->setEnabled(false);
    w.frame();
    EXPECT_EQ(movement().x, 0.0f);
    EXPECT_EQ(movement().y, 0.0f);
    tap(Key::W);
    tap(Key::S);
    click();
    tap(Key::E);
    // The operations and the door both stay silent: disabling the player's component also stops
    // the actions that the door polls through its own reference.
    EXPECT_TRUE(ops->calls.empty());
    EXPECT_TRUE(door->frames.empty());
    // Back on: the key still held moves again, and the events work.
    input->setEnabled(true);
    // One frame is enough for the held key to count again, without a new press.
    w.frame();
    EXPECT_EQ(movement().x, 1.0f);
    tap(Key::S);
    EXPECT_EQ(ops->calls.size(), 1u);
    dev.queueKey(Key::D, false);
}
