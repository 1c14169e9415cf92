// The gamepad: its control paths, the stick dead zone, the player's pad bindings in
// assets/input/PlayerInputs.json, and unplugging a pad mid-press.
#include "InputRig.h"

using inputtest::Rig;
using platform::Input;
using platform::PadButton;
using platform::Vec2;
using runtime::ControlId;
using runtime::PadAxis;

namespace {

// The one control a path names; fails the test when it names none or several.
ControlId control(const char* path) {
    std::vector<ControlId> ids;
    EXPECT_TRUE(runtime::resolveControlPath(path, ids)) << path;
    EXPECT_EQ(ids.size(), 1u) << path;
    return ids.empty() ? ControlId{} : ids.front();
}

TEST(GamepadPaths, NameEachControlOnceAndRefuseTheRest) {
    const char* good[] = {"<Gamepad>/buttonSouth",     "<gamepad>/START",
                          "<Gamepad>/dpad/left",       "<Gamepad>/leftStick",
                          "<Gamepad>/rightStick",      "<Gamepad>/leftStick/up",
                          "<Gamepad>/rightStick/down", "<Gamepad>/leftTrigger",
                          "<Gamepad>/rightTrigger",    "<Gamepad>/rightShoulder"};
    std::vector<std::uint16_t> codes;
    for (const char* p : good) {
        const ControlId c = control(p);
        EXPECT_EQ(c.device, runtime::Device::Gamepad) << p;
        for (std::uint16_t seen : codes) EXPECT_NE(seen, c.code) << p << " shares a control";
        codes.push_back(c.code);
    }
    for (const char* p : {"<Gamepad>/dpad", "<Gamepad>/buttonMiddle", "<Gamepad>/leftStick/",
                          "<Gamepad>/leftStick/sideways", "<Gamepad>/leftSticky", "<Gamepad>/"}) {
        std::vector<ControlId> ids;
        EXPECT_FALSE(runtime::resolveControlPath(p, ids)) << p;
    }
    platform::InputDeviceKind kind{};
    ASSERT_TRUE(platform::inputDeviceFromName("<Gamepad>", kind));
    EXPECT_EQ(kind, platform::InputDeviceKind::Gamepad);
}

struct StickCase {
    float x, y;
    const char* pressed;  // the left stick's directions that read pressed: "l", "r", "u", "d"
    Vec2 stick;           // the stick's value with the dead zone taken out
};

class DeadZone : public ::testing::TestWithParam<StickCase> {};

TEST_P(DeadZone, DirectionsPressAtTheEdgeAndTheStickRisesFromIt) {
    const StickCase& c = GetParam();
    runtime::InputDevices d;
    d.queuePadAxis(PadAxis::LeftX, c.x);
    d.queuePadAxis(PadAxis::LeftY, c.y);
    d.applyQueued();
    std::string pressed;
    for (const char* dir : {"left", "right", "up", "down"}) {
        const std::string path = std::string("<Gamepad>/leftStick/") + dir;
        if (d.value(control(path.c_str())).x == 1) pressed += dir[0];
    }
    EXPECT_EQ(pressed, c.pressed);
    const Vec2 v = d.value(control("<Gamepad>/leftStick"));
    EXPECT_NEAR(v.x, c.stick.x, 1e-5f);
    EXPECT_NEAR(v.y, c.stick.y, 1e-5f);
    // The right stick is its own.
    EXPECT_EQ(d.value(control("<Gamepad>/rightStick")), Vec2());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DeadZone,
    ::testing::Values(StickCase{0, 0, "", Vec2()}, StickCase{0.2499f, 0, "", Vec2()},
                      StickCase{0.25f, 0, "r", Vec2()},  // pressed at the edge, value still 0
                      StickCase{-0.625f, 0, "l", Vec2(-0.5f, 0)}, StickCase{0, 1, "u", Vec2(0, 1)},
                      StickCase{0, -1, "d", Vec2(0, -1)},
                      // Each axis inside the dead zone, the two together past it.
                      StickCase{0.2f, 0.2f, "", Vec2(0.0309644f, 0.0309644f)},
                      StickCase{1, 1, "ru", Vec2(0.7071068f, 0.7071068f)},
                      // Out-of-range reports are clamped.
                      StickCase{-3, 0, "l", Vec2(-1, 0)}));

TEST(GamepadButtons, ReadAsKeysDoWithEdgesForOneFrame) {
    runtime::InputDevices& d = runtime::inputDevices();
    d.reset();
    EXPECT_FALSE(Input::getPadButton(PadButton::Start));
    d.queuePadButton(PadButton::Start, true);
    d.queuePadAxis(PadAxis::RightTrigger, 0.4f);
    d.applyQueued();
    EXPECT_TRUE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::Start));
    EXPECT_TRUE(Input::getPadButton(PadButton::Start));
    EXPECT_FLOAT_EQ(Input::padTrigger(platform::PadTrigger::Right), 0.4f);
    EXPECT_FLOAT_EQ(Input::padTrigger(platform::PadTrigger::Left), 0);
    EXPECT_FALSE(Input::getPadTrigger(platform::PadTrigger::Right));  // short of half way
    d.queuePadAxis(PadAxis::RightTrigger, 0.5f);
    d.queuePadButton(PadButton::Start, true);  // a repeat is no new press
    d.applyQueued();
    EXPECT_FALSE(Input::getPadButtonDown(PadButton::Start));
    EXPECT_TRUE(Input::getPadTriggerDown(platform::PadTrigger::Right));  // half way is pressed
    EXPECT_TRUE(Input::getPadTrigger(platform::PadTrigger::Right));
    d.queuePadAxis(PadAxis::RightTrigger, 0.9f);
    d.queuePadButton(PadButton::Start, false);
    d.applyQueued();
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::Start));
    EXPECT_FALSE(Input::getPadButton(PadButton::Start));
    EXPECT_FALSE(Input::getPadTriggerDown(platform::PadTrigger::Right));  // held, not again
    EXPECT_TRUE(Input::getPadTrigger(platform::PadTrigger::Right));
    d.queuePadConnected(false);
    d.applyQueued();
    EXPECT_FALSE(Input::getPadTrigger(platform::PadTrigger::Right));
    d.reset();
}

// ---------------------------------------------------------------------------------------
// The player's bindings.

float walk(Rig& r) {
    return r.action("movement").readVec2().x;
}

TEST(PadMovement, StickAndDpadWalkLikeTheKeysAndNeverAddUp) {
    Rig r;
    r.asset->enable();
    struct Step {
        const char* what;
        std::function<void(runtime::InputDevices&)> queue;
        float walk;
    };
    const Step steps[] = {
        {"a stick inside the dead zone", [](auto& d) { d.queuePadAxis(PadAxis::LeftX, 0.2f); }, 0},
        {"half tilt walks at full pace", [](auto& d) { d.queuePadAxis(PadAxis::LeftX, 0.5f); }, 1},
        {"the d-pad the same way: still 1",
         [](auto& d) { d.queuePadButton(PadButton::DpadRight, true); }, 1},
        {"the stick let go, the d-pad held", [](auto& d) { d.queuePadAxis(PadAxis::LeftX, 0); }, 1},
        // Sources at odds do not cancel: as with the two sets of keys, the first listed
        // (keys, stick, d-pad) has it.
        {"stick left against the d-pad right", [](auto& d) { d.queuePadAxis(PadAxis::LeftX, -1); },
         -1},
        {"the d-pad let go", [](auto& d) { d.queuePadButton(PadButton::DpadRight, false); }, -1},
        {"a key against the stick", [](auto& d) { d.queueKey(platform::Key::D, true); }, 1},
        {"everything let go",
         [](auto& d) {
             d.queueKey(platform::Key::D, false);
             d.queuePadAxis(PadAxis::LeftX, 0);
         },
         0},
    };
    for (const Step& s : steps) {
        s.queue(r.dev);
        r.step();
        EXPECT_EQ(walk(r), s.walk) << s.what;
    }
}

struct PadActionCase {
    const char* name;
    std::function<void(runtime::InputDevices&, bool)> hold;  // press (true) or release
    int heldFrames;
    std::vector<std::string> performed;  // "action performed @frame", in order
};

void PrintTo(const PadActionCase& c, std::ostream* os) {
    *os << c.name;
}

class PadActions : public ::testing::TestWithParam<PadActionCase> {};

TEST_P(PadActions, DriveThePlayersActions) {
    const PadActionCase& c = GetParam();
    Rig r;
    r.asset->enable();
    r.record();
    c.hold(r.dev, true);
    r.step();
    r.steps(c.heldFrames - 1);
    c.hold(r.dev, false);
    r.step();
    r.steps(10);
    std::vector<std::string> performed;
    for (const std::string& l : r.log)
        if (l.find(" performed ") != std::string::npos) performed.push_back(l);
    EXPECT_EQ(performed, c.performed);
}

auto button(PadButton b) {
    return [b](runtime::InputDevices& d, bool down) { d.queuePadButton(b, down); };
}
auto stickY(float y) {
    return
        [y](runtime::InputDevices& d, bool down) { d.queuePadAxis(PadAxis::LeftY, down ? y : 0); };
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, PadActions,
    ::testing::Values(
        // South is the keyboard's W: climbs on the press, jumps on a quick release.
        PadActionCase{"south_tapped",
                      button(PadButton::South),
                      3,
                      {"climb performed @1", "jump performed @4"}},
        PadActionCase{"south_held", button(PadButton::South), 30, {"climb performed @1"}},
        // The stick pushed up climbs but never jumps.
        PadActionCase{"stick_up", stickY(0.9f), 3, {"climb performed @1"}},
        PadActionCase{"stick_up_in_dead_zone", stickY(0.2f), 3, {}},
        PadActionCase{"stick_down_crouches", stickY(-0.9f), 3, {"onCrounch performed @1"}},
        PadActionCase{"east_crouches", button(PadButton::East), 3, {"onCrounch performed @1"}},
        PadActionCase{"north_interacts", button(PadButton::North), 3, {"interact performed @1"}},
        // West is the grab: held for 0.1 s it pulls, and letting go lets the crate go.
        PadActionCase{"west_held_grabs",
                      button(PadButton::West),
                      20,
                      {"Pull performed @7", "pulloff performed @21"}},
        PadActionCase{
            "west_tapped_only_lets_go", button(PadButton::West), 3, {"pulloff performed @4"}}));

// ---------------------------------------------------------------------------------------
TEST(PadUnplugged, ReleasesWhatItHeldAndActionsLetGo) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queuePadButton(PadButton::South, true);
    r.dev.queuePadButton(PadButton::West, true);
    r.dev.queuePadAxis(PadAxis::LeftX, 1);
    r.dev.queuePadAxis(PadAxis::RightTrigger, 1);
    r.steps(20);
    ASSERT_EQ(walk(r), 1);
    ASSERT_TRUE(r.action("climb").isPressed());
    ASSERT_TRUE(r.has("Pull performed @7"));

    r.dev.queuePadConnected(false);
    r.step();  // frame 21
    EXPECT_FALSE(Input::padConnected());
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::South));
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::West));
    EXPECT_FALSE(Input::getPadButton(PadButton::South));
    EXPECT_EQ(Input::padStick(platform::PadStick::Left), Vec2());
    EXPECT_EQ(Input::padTrigger(platform::PadTrigger::Right), 0);
    EXPECT_EQ(walk(r), 0);
    EXPECT_FALSE(r.action("climb").isPressed());
    EXPECT_TRUE(r.has("climb canceled @21"));
    EXPECT_TRUE(r.has("movement canceled @21"));
    // The crate is let go as if the button had been released.
    EXPECT_TRUE(r.has("pulloff performed @21"));

    // Plugged back in, the pad starts from nothing held.
    r.dev.queuePadConnected(true);
    r.step();
    EXPECT_TRUE(Input::padConnected());
    EXPECT_FALSE(Input::getPadButton(PadButton::South));
    r.dev.queuePadButton(PadButton::South, true);
    r.step();
    EXPECT_TRUE(r.has("climb performed @23"));
}

TEST(PadUnplugged, WithNothingHeldChangesNothingElse) {
    Rig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(platform::Key::D, true);
    r.step();
    r.dev.queuePadConnected(false);
    r.step();
    EXPECT_EQ(walk(r), 1);  // the keyboard's walk goes on
    EXPECT_FALSE(Input::getPadButtonUp(PadButton::South));
    EXPECT_EQ(r.only("movement canceled"), std::vector<std::string>{});
}

}  // namespace
