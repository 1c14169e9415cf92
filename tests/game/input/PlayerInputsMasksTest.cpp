// The wrapper's binding mask, devices, control schemes, binding list and binding look-up
// reach its own asset, and act on the "Player" keys in a running world.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/input/PlayerInputs.h"
#include "platform/Input.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

using game::PlayerInputs;
using platform::InputBinding;
using platform::InputDeviceKind;
using platform::InputDeviceList;
using platform::Key;
using testing_support::TestWorld;
using Lines = std::vector<std::string>;

namespace {

// Reads the definition from the same path that the wrapper uses. A file that cannot be opened
// gives an empty text, which the search for the scheme list then reports.
std::string definitionText() {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/" +
                     std::string(PlayerInputs::kDefinitionPath));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each setting is written through the wrapper and read back from the asset it owns, so a wrapper
// that kept a private copy would fail.
TEST(PlayerInputsMasks, ForwardsReachTheOwnedAsset) {
    PlayerInputs inputs;
    EXPECT_FALSE(inputs.bindingMask().has_value());
    EXPECT_FALSE(inputs.devices().has_value());

    inputs.bindingMask(InputBinding::maskByPath("<Keyboard>/e"));
    ASSERT_TRUE(inputs.asset->bindingMask().has_value());
    EXPECT_EQ(inputs.asset->bindingMask()->path, "<Keyboard>/e");
    // Compares addresses, not values: the wrapper hands out the asset's own mask.
    EXPECT_EQ(&*inputs.bindingMask(), &*inputs.asset->bindingMask());
    inputs.devices(InputDeviceList{InputDeviceKind::Mouse});
    EXPECT_EQ(inputs.asset->devices(), (InputDeviceList{InputDeviceKind::Mouse}));
    EXPECT_EQ(inputs.devices(), inputs.asset->devices());

    // An empty optional lifts the restriction. That differs from an empty device list, which is a
    // restriction that allows no device.
    inputs.bindingMask(std::nullopt);
    inputs.devices(std::nullopt);
    EXPECT_FALSE(inputs.asset->bindingMask().has_value());
    EXPECT_FALSE(inputs.asset->devices().has_value());

    // Equal data pointers show that the list is a view of the asset's storage and not a copy, so
    // it is valid only as long as the asset keeps that storage.
    EXPECT_EQ(inputs.bindings().data(), inputs.asset->bindings().data());
    EXPECT_TRUE(inputs.controlSchemes().empty()) << "the player's definition has none";
}

// The order matters to callers because FindBinding answers with a position in this list; moving a
// binding in the definition shifts the indices expected further down.
TEST(PlayerInputsMasks, BindingsListTheDefinitionInOrder) {
    struct Row {
        const char* action;
        const char* path;
        const char* name;  // composite or part name
        const char* interactions;
    };
    // Bindings are grouped by action, and a composite comes directly before its parts. Counting
    // from 0, jump starts at 12, climb at 16, Pull at 21, pulloff at 24, onCrounch at 27 and
    // interact at 32.
    const Row rows[] = {
        {"movement", "2DVector", "2D Vector", ""},
        {"movement", "<Keyboard>/a", "left", ""},
        {"movement", "<Keyboard>/d", "right", ""},
        {"movement", "2DVector", "2D Vector", ""},
        {"movement", "<Keyboard>/leftArrow", "left", ""},
        {"movement", "<Keyboard>/rightArrow", "right", ""},
        {"movement", "2DVector", "2D Vector", ""},
        {"movement", "<Gamepad>/leftStick/left", "left", ""},
        {"movement", "<Gamepad>/leftStick/right", "right", ""},
        {"movement", "2DVector", "2D Vector", ""},
        {"movement", "<Gamepad>/dpad/left", "left", ""},
        {"movement", "<Gamepad>/dpad/right", "right", ""},
        {"jump", "<Keyboard>/w", "", ""},
        {"jump", "<Keyboard>/upArrow", "", ""},
        {"jump", "<Gamepad>/buttonSouth", "", ""},
        {"jump", "<Gamepad>/dpad/up", "", ""},
        {"climb", "<Keyboard>/w", "", "Press"},
        {"climb", "<Keyboard>/upArrow", "", ""},
        {"climb", "<Gamepad>/buttonSouth", "", "Press"},
        {"climb", "<Gamepad>/dpad/up", "", ""},
        {"climb", "<Gamepad>/leftStick/up", "", ""},
        {"Pull", "<Mouse>/leftButton", "", "Hold(duration=0.1)"},
        {"Pull", "<Keyboard>/ctrl", "", "Hold(duration=0.1)"},
        {"Pull", "<Gamepad>/buttonWest", "", "Hold(duration=0.1)"},
        {"pulloff", "<Mouse>/leftButton", "", "Press(behavior=1)"},
        {"pulloff", "<Keyboard>/ctrl", "", "Press(behavior=1)"},
        {"pulloff", "<Gamepad>/buttonWest", "", "Press(behavior=1)"},
        {"onCrounch", "<Keyboard>/s", "", ""},
        {"onCrounch", "<Keyboard>/downArrow", "", ""},
        {"onCrounch", "<Gamepad>/buttonEast", "", ""},
        {"onCrounch", "<Gamepad>/dpad/down", "", ""},
        {"onCrounch", "<Gamepad>/leftStick/down", "", ""},
        {"interact", "<Keyboard>/e", "", ""},
        {"interact", "<Gamepad>/buttonNorth", "", ""},
    };
    PlayerInputs inputs;
    const auto list = inputs.bindings();
    // Stops the test on a different length, since the loop uses one index for both lists.
    ASSERT_EQ(list.size(), std::size(rows));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const InputBinding& b = list[i];
        // Four composites of two parts each lead the list.
        const bool head = i < 12 && i % 3 == 0;
        EXPECT_EQ(b.action, rows[i].action) << i;
        EXPECT_EQ(b.path, rows[i].path) << i;
        EXPECT_EQ(b.name, rows[i].name) << i;
        EXPECT_EQ(b.interactions, rows[i].interactions) << i;
        // For example, row 3 is the head of the arrow-key composite, rows 4 and 5 are its left and
        // right parts, and from row 12 on both flags must be false.
        EXPECT_EQ(b.isComposite, head) << i;
        EXPECT_EQ(b.isCompositePart, i < 12 && i % 3 != 0) << i;
        EXPECT_TRUE(b.groups.empty()) << i;
    }
}

// A mask, the position of the first binding it matches and the action that binding belongs to. A
// position of -1 goes with an empty action name.
struct FindCase {
    const char* what;
    InputBinding mask;
    int index;
    const char* action;  // "" for none
};

// Narrows a path mask to one action. This picks between actions that share a key: the W key alone
// finds jump at 12, and with "climb" added it finds 16. An empty path leaves the action as the
// only condition.
InputBinding maskOf(const char* path, const char* action) {
    InputBinding b = InputBinding::maskByPath(path);
    b.action = action;
    return b;
}

class PlayerInputsFindBinding : public ::testing::TestWithParam<FindCase> {};

TEST_P(PlayerInputsFindBinding, FindsTheFirstMatchingBinding) {
    PlayerInputs inputs;
    // Starts out pointing at a real action on purpose, so that a failed search passes only if
    // FindBinding itself sets the pointer to null.
    platform::InputAction* action = &inputs.Player().jump();
    EXPECT_EQ(inputs.FindBinding(GetParam().mask, action), GetParam().index);
    // Looks at the first character of the name, so the empty string selects the branch for no
    // match.
    if (*GetParam().action)
        EXPECT_EQ(action, inputs.FindAction(GetParam().action));
    else
        EXPECT_EQ(action, nullptr);
}

// Fields left empty in a mask do not restrict it, so the blank mask finds the very first binding.
// Fields that are set must all match: E exists, but not for jump, so that pair gives -1. Paths are
// compared without regard to case, and a group mask finds nothing because the bindings have no
// groups.
INSTANTIATE_TEST_SUITE_P(
    Masks, PlayerInputsFindBinding,
    ::testing::Values(
        FindCase{"w", InputBinding::maskByPath("<Keyboard>/w"), 12, "jump"},
        FindCase{"w_any_case", InputBinding::maskByPath("<KEYBOARD>/W"), 12, "jump"},
        FindCase{"w_of_climb", maskOf("<Keyboard>/w", "climb"), 16, "climb"},
        FindCase{"mouse", InputBinding::maskByPath("<Mouse>/leftButton"), 21, "Pull"},
        FindCase{"ctrl_of_pulloff", maskOf("<Keyboard>/ctrl", "pulloff"), 25, "pulloff"},
        FindCase{"composite", InputBinding::maskByPath("2DVector"), 0, "movement"},
        FindCase{"arrow_part", InputBinding::maskByPath("<Keyboard>/leftArrow"), 4, "movement"},
        FindCase{"action_only", maskOf("", "interact"), 32, "interact"},
        FindCase{"anything", InputBinding{}, 0, "movement"},
        FindCase{"unbound_key", InputBinding::maskByPath("<Keyboard>/q"), -1, ""},
        FindCase{"wrong_action", maskOf("<Keyboard>/e", "jump"), -1, ""},
        FindCase{"group", InputBinding::maskByGroup("Keyboard&Mouse"), -1, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// The player's definition has no schemes, so one is put into a copy of its text and the wrapper is
// built from that text instead of the file.
TEST(PlayerInputsMasks, SchemesOfADefinitionAreForwarded) {
    std::string text = definitionText();
    const std::string none = R"("controlSchemes": [])";
    const std::size_t at = text.find(none);
    // Has to stop the test, because replace throws when it is given npos as its position.
    ASSERT_NE(at, std::string::npos) << "the definition lists its (empty) schemes";
    text.replace(at, none.size(), R"("controlSchemes": [
        {"name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse",
         "devices": [{"devicePath": "<Keyboard>"}, {"devicePath": "<Mouse>"}]}])");
    PlayerInputs inputs(text, "PlayerInputs.json");
    ASSERT_EQ(inputs.controlSchemes().size(), 1u);
    EXPECT_EQ(inputs.controlSchemes()[0].name, "Keyboard&Mouse");
    // The device paths of the scheme come out as device kinds, in the order in which they are
    // listed.
    EXPECT_EQ(inputs.controlSchemes()[0].deviceList(),
              (InputDeviceList{InputDeviceKind::Keyboard, InputDeviceKind::Mouse}));
    EXPECT_EQ(inputs.controlSchemes().data(), inputs.asset->controlSchemes().data());
}

// Dispose may be followed by any of these calls: setters are ignored, getters answer empty and
// searches report no match.
TEST(PlayerInputsMasks, AfterDisposeNothingIsMaskedListedOrFound) {
    PlayerInputs inputs;
    inputs.bindingMask(InputBinding::maskByGroup("Keyboard"));
    inputs.Dispose();
    // Set after Dispose as well as before it, so the empty results below cover both the dropped
    // old mask and the ignored new one.
    inputs.bindingMask(InputBinding::maskByGroup("Mouse"));
    inputs.devices(InputDeviceList{});
    EXPECT_FALSE(inputs.bindingMask().has_value());
    EXPECT_FALSE(inputs.devices().has_value());
    EXPECT_TRUE(inputs.bindings().empty());
    EXPECT_TRUE(inputs.controlSchemes().empty());
    platform::InputAction* action = nullptr;
    EXPECT_EQ(inputs.FindBinding(InputBinding{}, action), -1);
    EXPECT_EQ(action, nullptr);
    // Switching a disposed wrapper or its map on and off does nothing.
    inputs.Enable();
    // The map's own switch goes through the wrapper too, and it must not report itself enabled
    // when there is nothing left to enable.
    inputs.Player().Enable();
    EXPECT_FALSE(inputs.Player().enabled());
    inputs.Player().Disable();
    inputs.Disable();
}

// The keys of the map in a running world, with the wrapper's restrictions set.
struct MaskedKeys : ::testing::Test {
    // Shared by the whole process, so the fixture resets it on both sides of each test.
    runtime::InputDevices& dev = runtime::inputDevices();
    TestWorld w;
    PlayerInputs inputs;
    Lines performed;

    void SetUp() override {
        dev.reset();
        // Listens to each action of the wrapper and notes its name, so one list shows which
        // actions ran and in what order.
        for (platform::InputAction* a : inputs)
            a->performed().subscribe([this](const platform::InputActionContext& c) {
                performed.push_back(std::string(c.action->name()));
            });
        inputs.Enable();
        // Lets a frame pass with the actions enabled and no key down before the first press.
        w.frame();
    }
    void TearDown() override { dev.reset(); }
    // W tapped, E pressed, the left button held 0.2 s, each released.
    Lines play() {
        // Starts empty so that each call reports its own keys, although the tests play the
        // sequence several times in one world.
        performed.clear();
        dev.queueKey(Key::W, true);
        w.frame();
        dev.queueKey(Key::W, false);
        // E goes down in the frame in which W comes up; the expected order has jump, from the
        // release of W, before interact.
        dev.queueKey(Key::E, true);
        w.frame();
        dev.queueKey(Key::E, false);
        dev.queueMouseButton(platform::kMouseLeft, true);
        // Longer than the 0.1 s that Pull asks for, so the hold completes before the button is
        // released and pulloff follows.
        w.seconds(0.2f);
        dev.queueMouseButton(platform::kMouseLeft, false);
        w.frame();
        return performed;
    }
};

// The same keys are played under different restrictions, so each difference in the result comes
// from the mask or the device list alone.
TEST_F(MaskedKeys, DevicesAndMasksChooseWhichKeysReachTheActions) {
    const Lines all{"climb", "jump", "interact", "Pull", "pulloff"};
    EXPECT_EQ(play(), all);

    inputs.devices(InputDeviceList{InputDeviceKind::Mouse});
    EXPECT_EQ(play(), (Lines{"Pull", "pulloff"}));
    // The touchscreen has no binding in this definition; listing it neither adds an action nor
    // hides the keyboard's.
    inputs.devices(InputDeviceList{InputDeviceKind::Keyboard, InputDeviceKind::Touchscreen});
    EXPECT_EQ(play(), (Lines{"climb", "jump", "interact"}));
    // Lifted before the mask is set, so the results that follow show the effect of the mask on its
    // own.
    inputs.devices(std::nullopt);

    inputs.bindingMask(InputBinding::maskByPath("<Keyboard>/e"));
    EXPECT_EQ(play(), Lines{"interact"});
    // No binding of the player's definition is in a group.
    inputs.bindingMask(InputBinding::maskByGroup("Keyboard&Mouse"));
    EXPECT_EQ(play(), Lines{});
    inputs.bindingMask(std::nullopt);
    // Playing the full sequence once more shows that lifting both restrictions leaves nothing
    // behind.
    EXPECT_EQ(play(), all);
}

// Without a cancel at this point, a listener that remembers the last movement would keep the
// player walking on a key it can no longer hear.
TEST_F(MaskedKeys, MovementHeldWhileMaskedAwayStopsAtOnce) {
    dev.queueKey(Key::D, true);
    w.frame();
    EXPECT_EQ(inputs.Player().movement().readVec2().x, 1.0f);
    Lines canceled;
    inputs.Player().movement().canceled().subscribe([&](const platform::InputActionContext& c) {
        canceled.push_back(std::string(c.action->name()));
    });
    // No frame runs between this call and the checks, so the value has to drop and canceled has to
    // fire inside the call.
    inputs.devices(InputDeviceList{InputDeviceKind::Mouse});
    EXPECT_EQ(inputs.Player().movement().readVec2().x, 0.0f);
    EXPECT_EQ(canceled, Lines{"movement"});
    inputs.devices(std::nullopt);
    // The key never came up, so lifting the restriction has to pick up its present state without a
    // new press or another frame.
    EXPECT_EQ(inputs.Player().movement().readVec2().x, 1.0f) << "the held key reads again";
    dev.queueKey(Key::D, false);
    w.frame();
}

}  // namespace
