// The "Player Inputs" definition driven through a world: the wrapper's map and actions,
// its receivers, the tap / press / hold behaviour of the key map, and the player-input
// component on the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/PlayerInputs.h"
#include "game/input/androidTouch.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Registry.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

using game::PlayerInputs;
using platform::InputActionContext;
using platform::Key;
using platform::Vec2;
using testing_support::TestWorld;
using Lines = std::vector<std::string>;

namespace {

// The first true test in the chain wins. A context in none of the three phases still yields a
// line, with "?" in it, so it shows up as a mismatch in the expected lists instead of vanishing.
const char* phase(const InputActionContext& c) {
    return c.started() ? "started" : c.performed() ? "performed" : c.canceled() ? "canceled" : "?";
}

// Writes "<name> <phase> @<frame>" for every call it gets.
struct Receiver : PlayerInputs::IPlayerActions {
    // Goes straight before the action name: tag "1:" gives "1:jump started @4". With an empty tag
    // the line starts with the action name, which at() and the prefix search for "jump canceled"
    // rely on.
    std::string tag;
    // Not owned. Two receivers may share one list, and then its order shows how their calls
    // interleave.
    Lines* out;
    Receiver(std::string t, Lines* o) : tag(std::move(t)), out(o) {}
    // The spaces around the phase matter, since performed() searches for " performed " with both
    // of them. The frame number is read during the call, so it names the frame in which the action
    // fired.
    void note(const char* what, const InputActionContext& c) {
        out->push_back(tag + what + " " + phase(c) + " @" +
                       std::to_string(platform::Time::frameCount()));
    }
    void OnMovement(const InputActionContext& c) override { note("movement", c); }
    void OnJump(const InputActionContext& c) override { note("jump", c); }
    void OnClimb(const InputActionContext& c) override { note("climb", c); }
    void OnPull(const InputActionContext& c) override { note("Pull", c); }
    void OnPulloff(const InputActionContext& c) override { note("pulloff", c); }
    void OnOnCrounch(const InputActionContext& c) override { note("onCrounch", c); }
    void OnInteract(const InputActionContext& c) override { note("interact", c); }
};

// Only the "performed" lines, which are what reach the player.
Lines performed(const Lines& all) {
    Lines out;
    for (const auto& l : all)
        if (l.find(" performed ") != std::string::npos) out.push_back(l);
    return out;
}

// Keys are queued on the shared device object, a world frame applies them, the enabled map turns
// them into action phases, and rec writes each phase into calls. Tests compare that list, or poll
// an action's value directly. The devices outlive a single test, so they are reset on both sides
// of it and no held key leaks into the next one.
struct Keys : ::testing::Test {
    runtime::InputDevices& dev = runtime::inputDevices();
    TestWorld w;
    PlayerInputs inputs;
    Lines calls;
    Receiver rec{"", &calls};

    // The frame run here has no keys down, so the first press of a test is a change from the
    // released state and lands in a later frame than the set-up.
    void SetUp() override {
        dev.reset();
        inputs.Player().AddCallbacks(&rec);
        inputs.Player().Enable();
        w.frame();  // frame 0
    }
    void TearDown() override { dev.reset(); }
    // Queues the change; it applies in the next frame.
    void key(Key k, bool down) { dev.queueKey(k, down); }
    void mouse(bool down) { dev.queueMouseButton(platform::kMouseLeft, down); }
    // Between frames this is the number the coming frame will carry. Read it before w.frame(): a
    // key queued now is reported with this number, while after the call the value is already one
    // higher.
    int next() const { return platform::Time::frameCount(); }
    // Builds the same layout as Receiver::note() with an empty tag: at("jump performed", 6) is
    // "jump performed @6". Change both together.
    std::string at(const char* what, int frame) {
        return std::string(what) + " @" + std::to_string(frame);
    }
};

}  // namespace

TEST(PlayerInputsWrapper, ExposesTheMapAndItsSevenActionsInOrder) {
    PlayerInputs inputs;
    PlayerInputs::PlayerActions p = inputs.Player();
    EXPECT_EQ(inputs.asset->name(), "Player Inputs");
    EXPECT_EQ(p.Get().name(), "Player");
    // Compares addresses: the conversion must give the wrapper's own map, not a copy.
    EXPECT_EQ(&static_cast<platform::InputActionMap&>(p), inputs.m_Player);
    // Spelling and order are both under test. The names are looked up as written here, and
    // position i must be action i of the map.
    const char* names[] = {"movement", "jump", "climb", "Pull", "pulloff", "onCrounch", "interact"};
    platform::InputAction* typed[] = {&p.movement(), &p.jump(),      &p.climb(),   &p.Pull(),
                                      &p.pulloff(),  &p.onCrounch(), &p.interact()};
    std::vector<platform::InputAction*> all(inputs.begin(), inputs.end());
    ASSERT_EQ(all.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(typed[i]->name(), names[i]);
        EXPECT_EQ(all[static_cast<std::size_t>(i)], typed[i]) << "enumeration in map order";
        EXPECT_EQ(&p.Get().action(i), typed[i]);
        EXPECT_EQ(inputs.FindAction(names[i]), typed[i]);
        EXPECT_TRUE(inputs.Contains(typed[i]));
        EXPECT_EQ(typed[i]->type(), platform::ActionType::Button);
    }
    EXPECT_EQ(inputs.FindAction("Player/jump"), &p.jump());
    EXPECT_EQ(inputs.FindAction("fly"), nullptr);
    // The second argument turns the null result for an unknown name into an exception.
    EXPECT_THROW(inputs.FindAction("fly", true), game::InputDefinitionError);
    EXPECT_TRUE(inputs.m_PlayerActionsCallbackInterfaces.empty());
}

TEST(PlayerInputsWrapper, OwnsAnInstanceApartFromTheScenesAndFromOtherWrappers) {
    TestWorld w;
    PlayerInputs a, b;
    const auto loaded = platform::loadAsset<platform::InputActionAsset>("input/PlayerInputs.json");
    ASSERT_TRUE(loaded);
    // The wrapper's asset must be a separate object from the loaded one, or enabling the wrapper's
    // actions would enable the loaded asset's as well. The enabled() checks below show that
    // neither the loaded asset nor a second wrapper is affected.
    EXPECT_NE(a.asset.get(), loaded.ptr);
    EXPECT_FALSE(a.Contains(loaded->findAction("jump")));
    EXPECT_FALSE(a.Contains(&b.Player().jump()));
    EXPECT_FALSE(a.Player().enabled()) << "disabled until asked";
    a.Enable();
    EXPECT_TRUE(a.Player().enabled());
    EXPECT_FALSE(b.Player().enabled());
    EXPECT_FALSE(loaded->findAction("jump")->enabled());
    a.Player().Disable();
    EXPECT_FALSE(a.Player().enabled());
    a.Dispose();
    EXPECT_EQ(a.asset, nullptr);
    EXPECT_EQ(a.FindAction("jump"), nullptr);
    // A disposed wrapper has no actions left to subscribe a receiver to.
    Lines calls;
    Receiver late{"", &calls};
    a.Player().AddCallbacks(&late);
    a.Player().SetCallbacks(&late);
    EXPECT_TRUE(a.m_PlayerActionsCallbackInterfaces.empty());
    // Nothing was subscribed, so this only has to return quietly on a disposed wrapper.
    a.Player().RemoveCallbacks(&late);
}

TEST(PlayerInputsWrapper, ADefinitionWithoutTheMapOrAnActionFailsLoudly) {
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    // Wraps a list of actions into a whole definition, so a row differs from a valid file only in
    // the actions it lists.
    auto map = [](const std::string& actions) {
        return R"({"version": 1, "maps": [{"name": "Player", "actions": [)" + actions + "]}]}";
    };
    const std::string six =
        R"({"name": "movement"}, {"name": "jump"}, {"name": "climb"}, {"name": "Pull"},
                               {"name": "pulloff"}, {"name": "onCrounch"})";
    // The third row lacks six of the seven actions, yet its message has to name movement. In the
    // last row the JSON itself is broken, and the message must carry the file name passed to the
    // constructor.
    const Case cases[] = {
        {"no map", R"({"version": 1, "maps": [{"name": "UI", "actions": []}]})",
         "no action map \"Player\""},
        {"no interact", map(six), "has no action \"interact\""},
        {"no movement", map(R"({"name": "jump"})"), "has no action \"movement\""},
        {"not a definition", "{", "PlayerInputs: bad.json"},
    };
    for (const Case& c : cases) {
        try {
            PlayerInputs inputs(c.json, "bad.json");
            // Reached only when the constructor returned. An exception of another type passes the
            // handler below and fails the test too.
            ADD_FAILURE() << c.what << ": built";
        } catch (const game::InputDefinitionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // The counter-check: the same helper and the same six actions build once interact is added, so
    // the "no interact" row fails for that action alone.
    PlayerInputs complete(map(six + R"(, {"name": "interact"})"), "ok.json");
    EXPECT_EQ(complete.Player().interact().name(), "interact");
}

TEST_F(Keys, ReceiversGetEveryPhaseInSubscriptionOrderOnceEach) {
    Lines order;
    // Both write into one list, so the order between the two receivers is checked and not just
    // what each one gets.
    Receiver first{"1:", &order}, second{"2:", &order};
    PlayerInputs::PlayerActions p = inputs.Player();
    p.SetCallbacks(&first);  // drops rec
    p.AddCallbacks(&second);
    p.AddCallbacks(&first);  // already there
    p.AddCallbacks(nullptr);
    EXPECT_EQ(inputs.m_PlayerActionsCallbackInterfaces,
              (std::vector<PlayerInputs::IPlayerActions*>{&first, &second}));
    const int f = next();
    key(Key::E, true);
    w.frame();
    key(Key::E, false);
    w.frame();
    // Each phase reaches both receivers before the next phase starts. Press and performed share
    // frame f, and the release comes one frame later.
    EXPECT_EQ(order, (Lines{"1:interact started @" + std::to_string(f),
                            "2:interact started @" + std::to_string(f),
                            "1:interact performed @" + std::to_string(f),
                            "2:interact performed @" + std::to_string(f),
                            "1:interact canceled @" + std::to_string(f + 1),
                            "2:interact canceled @" + std::to_string(f + 1)}));
    EXPECT_TRUE(calls.empty()) << "SetCallbacks dropped the first receiver";

    order.clear();
    p.RemoveCallbacks(&first);
    p.RemoveCallbacks(&first);  // no longer there: nothing
    key(Key::S, true);
    w.frame();
    EXPECT_EQ(order, (Lines{"2:onCrounch started @" + std::to_string(f + 2),
                            "2:onCrounch performed @" + std::to_string(f + 2)}));
    // A null receiver clears the list and is not stored itself. S is still down here, so its
    // release below would produce a canceled line if a receiver were left.
    p.SetCallbacks(nullptr);
    EXPECT_TRUE(inputs.m_PlayerActionsCallbackInterfaces.empty());
    order.clear();
    key(Key::S, false);
    w.frame();
    EXPECT_TRUE(order.empty());
}

TEST_F(Keys, QuickTapOnWClimbsOnPressAndJumpsOnRelease) {
    const int press = next();
    key(Key::W, true);
    w.frames(5);  // well inside the tap time
    const int release = next();
    key(Key::W, false);
    w.frame();
    EXPECT_EQ(performed(calls),
              (Lines{at("climb performed", press), at("jump performed", release)}));
}

TEST_F(Keys, HoldingWPastTheTapTimeOnlyClimbs) {
    const int press = next();
    key(Key::W, true);
    // The release must come after the tap has timed out; a shorter hold would add a jump, as in
    // the quick tap test.
    w.seconds(0.5f);
    key(Key::W, false);
    w.frame();
    EXPECT_EQ(performed(calls), Lines{at("climb performed", press)});
    // The tap gave up while the key was held.
    bool jumpCanceled = false;
    for (const auto& l : calls) jumpCanceled |= l.rfind("jump canceled", 0) == 0;
    EXPECT_TRUE(jumpCanceled);
}

TEST_F(Keys, UpArrowClimbsOnPressAndJumpsOnAQuickTap) {
    const int press = next();
    key(Key::UpArrow, true);
    w.frame();
    key(Key::UpArrow, false);
    w.frame();
    EXPECT_EQ(performed(calls),
              (Lines{at("climb performed", press), at("jump performed", press + 1)}));
}

TEST_F(Keys, ShortClickOnlyReleasesAndLongClickPullsAtATenthThenReleases) {
    struct Case {
        const char* what;
        bool useMouse;
        int heldFrames;
        int pullAfter;  // frames after the press, -1 for none
    };
    // At 60 frames a second a hold of 0.1 s performs six frames after the press.
    const Case cases[] = {
        {"mouse click of 3 frames", true, 3, -1},    {"mouse click of 5 frames", true, 5, -1},
        {"mouse held 6 frames", true, 6, 6},         {"mouse held 20 frames", true, 20, 6},
        {"control click of 3 frames", false, 3, -1}, {"control held 12 frames", false, 12, 6},
    };
    for (const Case& c : cases) {
        calls.clear();
        const int press = next();
        c.useMouse ? mouse(true) : key(Key::LeftCtrl, true);
        w.frames(c.heldFrames);
        const int release = next();
        c.useMouse ? mouse(false) : key(Key::LeftCtrl, false);
        w.frame();
        Lines want;
        // With a hold of 6 frames the release falls in frame press + 6, the very frame in which
        // the hold performs. Both lines are then expected, Pull first. With 5 frames the release
        // comes one frame too early for Pull.
        if (c.pullAfter >= 0) want.push_back(at("Pull performed", press + c.pullAfter));
        want.push_back(at("pulloff performed", release));
        EXPECT_EQ(performed(calls), want) << c.what;
        // Idle frames let the released button settle before the next row presses again.
        w.frames(3);
    }
}

TEST_F(Keys, MovementReadsOnlyLeftAndRight) {
    struct Case {
        std::vector<Key> held;
        float x;
    };
    const Case cases[] = {
        {{}, 0},
        {{Key::A}, -1},
        {{Key::D}, 1},
        {{Key::LeftArrow}, -1},
        {{Key::RightArrow}, 1},
        {{Key::A, Key::D}, 0},
        {{Key::LeftArrow, Key::RightArrow}, 0},
        {{Key::UpArrow}, 0},
        {{Key::DownArrow}, 0},
        {{Key::W}, 0},
        {{Key::S}, 0},
        {{Key::D, Key::UpArrow}, 1},
        {{Key::A, Key::DownArrow}, -1},
        {{Key::A, Key::UpArrow, Key::S}, -1},
    };
    for (const Case& c : cases) {
        // All keys of a row are queued before one frame, so they take effect together.
        for (Key k : c.held) key(k, true);
        w.frame();
        const Vec2 v = inputs.Player().movement().readValue<Vec2>();
        std::string keys;
        for (Key k : c.held) keys += std::string(platform::keyName(k)) + " ";
        // Exact comparison works because the values are whole. Opposite keys cancel, -1 + 1 = 0,
        // and D with UpArrow stays at 1 instead of shrinking to about 0.71 as a normalized
        // diagonal would.
        EXPECT_EQ(v.x, c.x) << keys;
        EXPECT_EQ(v.y, 0.0f) << keys;
        for (Key k : c.held) key(k, false);
        w.frame();
        // Guards the next row as well: a key that stayed down would shift its result.
        EXPECT_EQ(inputs.Player().movement().readValue<Vec2>().x, 0.0f) << keys << "released";
    }
}
