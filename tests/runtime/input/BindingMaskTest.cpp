// Binding masks, device restrictions, control schemes and binding look-ups of input-action
// assets, on a small definition whose bindings carry groups.
#include <optional>
#include <string>
#include <vector>

#include "InputRig.h"

using inputtest::Rig;
using platform::InputBinding;
using platform::InputDeviceKind;
using platform::InputDeviceList;
using platform::Key;

namespace {

// Two maps. "Play": a movement composite on A/D (group Keyboard) and on the arrows (group
// Arrows); fire on the mouse (Mouse) and control (Keyboard); grab held on E (Keyboard) or a
// finger (Touch); look on Q (no group); a tap jump on W; a release-press drop on space.
const char* kDefinition = R"json({
  "version": 1,
  "name": "Masked",
  "maps": [
    {
      "name": "Play",
      "actions": [
        {
          "name": "move",
          "type": "button",
          "bindings": [
            {"composite": "2DVector", "name": "2D Vector", "groups": "Keyboard", "parts": {"left": "<Keyboard>/a", "right": "<Keyboard>/d"}},
            {"composite": "2DVector", "name": "2D Vector", "groups": "Arrows", "parts": {"left": "<Keyboard>/leftArrow", "right": "<Keyboard>/rightArrow"}}
          ]
        },
        {
          "name": "fire",
          "type": "button",
          "bindings": [
            {"path": "<Mouse>/leftButton", "groups": "Mouse"},
            {"path": "<Keyboard>/ctrl", "groups": "Keyboard"}
          ]
        },
        {
          "name": "grab",
          "type": "button",
          "interactions": "Hold(duration=0.1)",
          "bindings": [
            {"path": "<Keyboard>/e", "groups": "Keyboard"},
            {"path": "<Touchscreen>/primaryTouch/press", "groups": "Touch"}
          ]
        },
        {
          "name": "look",
          "type": "button",
          "bindings": [
            {"path": "<Keyboard>/q"}
          ]
        },
        {
          "name": "jump",
          "type": "button",
          "interactions": "Tap",
          "bindings": [
            {"path": "<Keyboard>/w", "groups": "Keyboard"}
          ]
        },
        {
          "name": "drop",
          "type": "button",
          "interactions": "Press(behavior=1)",
          "bindings": [
            {"path": "<Keyboard>/space", "groups": "Keyboard"}
          ]
        }
      ]
    },
    {
      "name": "Menu",
      "actions": [
        {
          "name": "back",
          "type": "button",
          "bindings": [
            {"path": "<Keyboard>/escape", "groups": "Keyboard"},
            {"path": "<Mouse>/rightButton", "groups": "Mouse"}
          ]
        }
      ]
    }
  ],
  "controlSchemes": [
    {
      "name": "KeyboardMouse",
      "bindingGroup": "Keyboard",
      "devices": [
        "<Keyboard>",
        {"devicePath": "<Mouse>", "isOptional": true}
      ]
    },
    {
      "name": "Touch",
      "devices": [
        {"devicePath": "<Touchscreen>"}
      ]
    }
  ]
})json";

// Adds the masked definition to the base rig: the parsed asset replaces whatever the rig held, and
// the rig owns it from then on. A parse failure is reported with the parser's own message.
struct MaskRig : Rig {
    MaskRig() {
        std::string err;
        auto parsed = platform::InputActionAsset::parse(kDefinition, "masked.json", &err);
        EXPECT_NE(parsed, nullptr) << err;
        // The cast relies on parse() having built a runtime::ActionAsset. release() gives up the
        // parser's ownership in the same statement in which reset() takes it, so there is one
        // owner throughout.
        asset.reset(static_cast<runtime::ActionAsset*>(parsed.release()));
    }
    // Dereferences the look-up unchecked, so the definition must keep a map called "Play".
    platform::InputActionMap& play() { return *asset->findActionMap("Play"); }
};

// One control pressed alone, and the action it should drive.
struct Probe {
    // This word is what driven() adds to its result, so the expected strings must spell it the
    // same way.
    const char* name;
    const char* action;
    // A plain function pointer, so the lambdas below must not capture. It only queues the event;
    // nothing changes until the rig steps.
    void (*set)(runtime::InputDevices&, bool down);
};
// The order here is the order of words in each expected string, because driven() walks the table
// from front to back. "ctrl" presses the right key and later tests press the left one, so between
// them they cover both keys behind <Keyboard>/ctrl.
const Probe kProbes[] = {
    {"a", "move", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::A, v); }},
    {"leftArrow", "move", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::LeftArrow, v); }},
    {"mouse", "fire",
     [](runtime::InputDevices& d, bool v) { d.queueMouseButton(platform::kMouseLeft, v); }},
    {"ctrl", "fire", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::RightCtrl, v); }},
    {"e", "grab", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::E, v); }},
    {"touch", "grab",
     [](runtime::InputDevices& d, bool v) {
         // Press and release must carry the same finger id, or the release would not end this
         // touch and it would still be down for the next probe.
         d.queueTouch(3, v ? platform::TouchPhase::Began : platform::TouchPhase::Ended, {10, 10});
     }},
    {"q", "look", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::Q, v); }},
    {"escape", "back", [](runtime::InputDevices& d, bool v) { d.queueKey(Key::Escape, v); }},
};

// Presses and holds each probe in turn (long enough for the hold) and lists those whose
// action was performed, with the value it read.
std::string driven(Rig& r) {
    // Probes run one after another on the same rig, so each must leave its control released and
    // its callback removed before the next begins.
    std::string out;
    for (const Probe& p : kProbes) {
        platform::InputAction& a = r.action(p.action);
        bool performed = false;
        // The callback writes to a local of this loop pass through a reference, so it must be
        // unsubscribed before the pass ends.
        auto id =
            a.performed().subscribe([&](const platform::InputActionContext&) { performed = true; });
        p.set(r.dev, true);
        r.steps(8);
        // Read while the control is still down; after the release the value would be back at zero
        // and the comparison below would mean nothing.
        const bool moved = a.readVec2().magnitude() > 0;
        p.set(r.dev, false);
        // Lets the release take effect, so that two probes of one action, such as mouse and ctrl
        // for fire, don't overlap and hide which binding drove it.
        r.steps(2);
        a.performed().unsubscribe(id);
        // Two independent routes to the same answer: the performed callback and the polled value.
        // A mask that stopped only one of them would show up here even if the returned list were
        // right.
        EXPECT_EQ(performed, moved) << p.name << ": the value and the phases disagree";
        if (performed) out += std::string(out.empty() ? "" : " ") + p.name;
    }
    return out;
}

// Must list every probe name in table order, separated by single spaces. Jump and drop have no
// probe, so they don't appear here.
const char* const kAll = "a leftArrow mouse ctrl e touch q escape";

// One mask and the probes that should still get through. The first field becomes the test's name
// suffix, so it must be unique and use only letters, digits and underscores.
struct MaskCase {
    const char* what;
    // nullopt means no mask at all, while a default InputBinding is a mask that constrains
    // nothing. Both let everything through, but bindingMask() tells them apart.
    std::optional<InputBinding> mask;
    const char* drives;
};

// Builds a mask from several fields at once, which maskByGroup() and maskByPath() don't do. A
// field left as "" puts no condition on the binding; the fields that are filled in must all match.
InputBinding mask(const char* path, const char* groups, const char* action = "") {
    InputBinding b;
    b.path = path;
    b.groups = groups;
    b.action = action;
    return b;
}

class AssetMask : public ::testing::TestWithParam<MaskCase> {};

// The mask is set after enabling, so this covers changing it on live actions, and then clearing it
// on the same asset to show that the restriction can be undone.
TEST_P(AssetMask, LetsOnlyMatchingBindingsDriveActions) {
    MaskRig r;
    r.asset->enable();
    r.asset->setBindingMask(GetParam().mask);
    EXPECT_EQ(r.asset->bindingMask().has_value(), GetParam().mask.has_value());
    EXPECT_EQ(driven(r), GetParam().drives);
    // Clearing lets every binding drive again.
    r.asset->setBindingMask(std::nullopt);
    EXPECT_EQ(driven(r), kAll);
}

// A mask with several groups needs a binding to be in just one of them: "Keyboard; Mouse" passes
// a, mouse, ctrl, e and escape, but not leftArrow (Arrows), touch (Touch) or q (no group). A list
// of separators alone names no group and so filters nothing. Matching one composite part by path
// is enough for that part to drive its action.
INSTANTIATE_TEST_SUITE_P(
    Masks, AssetMask,
    ::testing::Values(MaskCase{"none", std::nullopt, kAll},
                      MaskCase{"everything", InputBinding{}, kAll},
                      MaskCase{"group", InputBinding::maskByGroup("Keyboard"), "a ctrl e escape"},
                      MaskCase{"group_any_case", InputBinding::maskByGroup("arrows"), "leftArrow"},
                      MaskCase{"two_groups", InputBinding::maskByGroup("Keyboard; Mouse"),
                               "a mouse ctrl e escape"},
                      MaskCase{"separators_only", InputBinding::maskByGroup(";"), kAll},
                      MaskCase{"unknown_group", InputBinding::maskByGroup("Gamepad"), ""},
                      MaskCase{"path", InputBinding::maskByPath("<Keyboard>/ctrl"), "ctrl"},
                      MaskCase{"composite_part_by_path", InputBinding::maskByPath("<keyboard>/A"),
                               "a"},
                      MaskCase{"path_and_group", mask("<Keyboard>/e", "Keyboard"), "e"},
                      MaskCase{"path_outside_group", mask("<Keyboard>/q", "Keyboard"), ""},
                      MaskCase{"action", mask("", "", "fire"), "mouse ctrl"},
                      MaskCase{"action_by_name_any_case", mask("", "Arrows", "MOVE"), "leftArrow"}),
    [](const auto& info) { return std::string(info.param.what); });

// One device restriction and the probes that survive it.
struct DeviceCase {
    const char* what;
    // nullopt lifts the restriction, whereas an empty list allows no device and so silences every
    // probe.
    std::optional<InputDeviceList> devices;
    const char* drives;
};

class AssetDevices : public ::testing::TestWithParam<DeviceCase> {};

// Same shape as the mask test: restrict an enabled asset, probe it, then lift the restriction and
// expect every probe to work again.
TEST_P(AssetDevices, OnlyBindingsOnTheListedDevicesDriveActions) {
    MaskRig r;
    r.asset->enable();
    r.asset->setDevices(GetParam().devices);
    // Compares the whole optional, so an empty list that came back as nullopt would fail.
    EXPECT_EQ(r.asset->devices(), GetParam().devices);
    EXPECT_EQ(driven(r), GetParam().drives);
    r.asset->setDevices(std::nullopt);
    EXPECT_EQ(driven(r), kAll);
}

// Devices are judged by the binding's path and not by its group, which is why q, in no group,
// still works under the keyboard list. The list reaches both maps: escape belongs to Menu.
INSTANTIATE_TEST_SUITE_P(Devices, AssetDevices,
                         ::testing::Values(DeviceCase{"all", std::nullopt, kAll},
                                           DeviceCase{"keyboard",
                                                      InputDeviceList{InputDeviceKind::Keyboard},
                                                      "a leftArrow ctrl e q escape"},
                                           DeviceCase{"mouse_and_touch",
                                                      InputDeviceList{InputDeviceKind::Mouse,
                                                                      InputDeviceKind::Touchscreen},
                                                      "mouse touch"},
                                           DeviceCase{"none", InputDeviceList{}, ""}),
                         [](const auto& info) { return std::string(info.param.what); });

// Masks and device lists combine differently: a map's mask narrows the asset's further, while a
// map's device list stands in for the asset's.
TEST(MapMask, AppliesBesideTheAssetsAndItsDevicesTakePrecedence) {
    MaskRig r;
    r.asset->enable();
    // Both masks must match on the map; the other map sees the asset's alone.
    r.asset->setBindingMask(InputBinding::maskByGroup("Keyboard"));
    // No binding in Play passes both: those in group Keyboard have other paths, and q has the path
    // but no group. Only escape in Menu is left.
    r.play().setBindingMask(InputBinding::maskByPath("<Keyboard>/q"));
    EXPECT_EQ(driven(r), "escape") << "Q is in no group";
    // With the asset's mask gone, Play is still held to q by its own mask, and Menu has no
    // restriction, hence "q escape".
    r.asset->setBindingMask(std::nullopt);
    EXPECT_EQ(driven(r), "q escape");
    r.play().setBindingMask(std::nullopt);

    // The map's device list replaces the asset's for that map.
    r.asset->setDevices(InputDeviceList{InputDeviceKind::Keyboard});
    // If the two lists were intersected, Play would have no device left and "mouse" would be
    // missing. Menu has no list of its own and stays on the asset's keyboard.
    r.play().setDevices(InputDeviceList{InputDeviceKind::Mouse});
    EXPECT_EQ(driven(r), "mouse escape");
    // nullopt on the map means falling back to the asset's list, not allowing all devices, so
    // mouse and touch stay silent.
    r.play().setDevices(std::nullopt);
    EXPECT_EQ(driven(r), "a leftArrow ctrl e q escape");
}

// Checks the schemes as parsed first, then applies a scheme as a game would, by handing its mask
// and its device list to the asset.
TEST(ControlSchemes, AreReadInOrderAndSelectTheirBindingsAndDevices) {
    MaskRig r;
    const auto schemes = r.asset->controlSchemes();
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(schemes.size(), 2u);
    EXPECT_EQ(schemes[0].name, "KeyboardMouse");
    EXPECT_EQ(schemes[0].bindingGroup, "Keyboard");
    ASSERT_EQ(schemes[0].devices.size(), 2u);
    // A device written as a bare string is the short form: its path is the string and it is not
    // optional.
    EXPECT_EQ(schemes[0].devices[0].devicePath, "<Keyboard>");
    EXPECT_FALSE(schemes[0].devices[0].isOptional);
    // The device kind is derived from the path "<Mouse>"; the definition doesn't state it
    // separately.
    EXPECT_EQ(schemes[0].devices[1].device, InputDeviceKind::Mouse);
    EXPECT_TRUE(schemes[0].devices[1].isOptional);
    EXPECT_EQ(schemes[1].bindingGroup, "Touch") << "the name when no group is given";
    // Compares addresses, so controlSchemes() and findControlScheme() must both refer to the
    // asset's own schemes and not to copies. The name is matched without regard to case.
    EXPECT_EQ(r.asset->findControlScheme("touch"), &schemes[1]);
    EXPECT_EQ(r.asset->findControlScheme("Gamepad"), nullptr);

    r.asset->enable();
    const platform::InputControlScheme& touch = *r.asset->findControlScheme("Touch");
    r.asset->setBindingMask(touch.mask());
    r.asset->setDevices(touch.deviceList());
    // The other grab binding, on E, fails both tests: its group is Keyboard and its device is not
    // the touchscreen.
    EXPECT_EQ(driven(r), "touch");
    // The mouse is one of the scheme's devices, but its binding is not in the scheme's group.
    const platform::InputControlScheme& km = *r.asset->findControlScheme("KeyboardMouse");
    r.asset->setBindingMask(km.mask());
    r.asset->setDevices(km.deviceList());
    EXPECT_EQ(driven(r), "a ctrl e escape");
}

// The source asset is given both restrictions so that a clone which copied either would be caught;
// its empty device list alone would silence every probe.
TEST(ControlSchemes, AClonedInstanceStartsUnmaskedButKeepsTheSchemes) {
    MaskRig r;
    r.asset->setBindingMask(InputBinding::maskByGroup("Touch"));
    r.asset->setDevices(InputDeviceList{});
    auto copy = r.asset->clone();
    EXPECT_FALSE(copy->bindingMask().has_value());
    EXPECT_FALSE(copy->devices().has_value());
    EXPECT_EQ(copy->controlSchemes().size(), 2u);
    copy->enable();
    // The rig takes ownership of the copy, which destroys the source. The probes that follow
    // therefore also show that the copy doesn't depend on the asset it came from.
    r.asset.reset(static_cast<runtime::ActionAsset*>(copy.release()));
    EXPECT_EQ(driven(r), kAll);
}

// An action in progress on a binding the mask then excludes is cancelled and does not
// perform afterwards, not even where a release would perform it.
struct CancelCase {
    // Also serves as the test's name suffix, so each action can appear only once among the cases.
    const char* action;
    Key key;
    // How long the key is down before the mask arrives. For grab it must stay shorter than the 0.1
    // s hold, or the action would already have performed.
    int framesBeforeMask;
    // Phase names only, in the order expected; the test adds the action's name and the frame
    // numbers.
    std::vector<std::string> phases;
};

class MaskInProgress : public ::testing::TestWithParam<CancelCase> {};

// Presses a key, masks its binding away in mid-action, and then keeps the key down and releases
// it, to catch any phase that comes late.
TEST_P(MaskInProgress, IsCancelledAndNotPerformed) {
    const CancelCase& c = GetParam();
    MaskRig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(c.key, true);
    r.steps(c.framesBeforeMask);
    // Taken before the mask is set, because the cancellation is expected during setBindingMask()
    // itself and so carries the number of the frame last stepped.
    const int masked = r.frame;
    r.asset->setBindingMask(InputBinding::maskByGroup("Touch"));
    // Checked without stepping first: the action's state must be cleared by the time
    // setBindingMask() returns.
    EXPECT_FALSE(r.action(c.action).inProgress());
    EXPECT_FALSE(r.action(c.action).isPressed());
    r.steps(20);  // past any hold or tap time
    // The release is the real trap for drop, whose press interaction performs on release, so a
    // leftover state would show here as an extra "performed".
    r.dev.queueKey(c.key, false);
    r.steps(2);
    // The press is picked up in the first step, so every phase but the cancellation is due at
    // frame 1. For grab with three frames this gives "grab started @1" and "grab canceled @3".
    std::vector<std::string> want;
    for (const auto& p : c.phases)
        want.push_back(std::string(c.action) + " " + p +
                       (p == "canceled" ? " @" + std::to_string(masked) : " @1"));
    EXPECT_EQ(r.only(c.action), want);
}

// Grab, jump and drop are caught while their interaction is still waiting, so they never perform.
// Move and fire have no interaction and perform on the press itself, so for them the mask only
// ends what was already performed.
INSTANTIATE_TEST_SUITE_P(
    Phases, MaskInProgress,
    ::testing::Values(CancelCase{"grab", Key::E, 3, {"started", "canceled"}},
                      CancelCase{"jump", Key::W, 3, {"started", "canceled"}},
                      CancelCase{"drop", Key::Space, 3, {"started", "canceled"}},
                      CancelCase{"move", Key::A, 3, {"started", "performed", "canceled"}},
                      CancelCase{"fire", Key::LeftCtrl, 1, {"started", "performed", "canceled"}}),
    [](const auto& info) { return std::string(info.param.action); });

// Fire is held by two bindings at once; removing one must neither cancel the action nor start it
// again.
TEST(MaskInProgress, ABindingStillAllowedCarriesTheActionOn) {
    MaskRig r;
    r.asset->enable();
    r.record();
    r.dev.queueKey(Key::LeftCtrl, true);
    r.dev.queueMouseButton(platform::kMouseLeft, true);
    r.step();
    // The mouse is masked away while control still holds fire down: no break.
    r.asset->setBindingMask(InputBinding::maskByPath("<Keyboard>/ctrl"));
    r.steps(3);
    EXPECT_TRUE(r.action("fire").isPressed());
    // The exact log matters: a cancellation followed by a fresh start would also leave the action
    // pressed, but would add entries here.
    EXPECT_EQ(r.only("fire"), (std::vector<std::string>{"fire started @1", "fire performed @1"}));
    r.dev.queueKey(Key::LeftCtrl, false);
    r.step();
    // One step before the mask, three after it and one for the release make frame 5.
    EXPECT_EQ(r.only("fire canceled"), std::vector<std::string>{"fire canceled @5"});
}

// Covers the opposite change: a binding let in while its control is already down. The value is
// taken from the control's current state, but a press needs a new down event.
TEST(MaskInProgress, AControlHeldWhenItsBindingIsLetInIsNoPressButItsValueCounts) {
    MaskRig r;
    r.asset->enable();
    r.asset->setBindingMask(InputBinding::maskByGroup("Arrows"));
    r.record();
    r.dev.queueKey(Key::A, true);
    // E is held as well because grab has a hold interaction: if letting the binding in started the
    // timer, the 20 steps below would complete it.
    r.dev.queueKey(Key::E, true);
    r.steps(2);
    EXPECT_EQ(r.action("move").readVec2().x, 0.0f);
    r.asset->setBindingMask(std::nullopt);
    // A is the left part of the composite, hence -1, and it is read before any further step.
    EXPECT_EQ(r.action("move").readVec2().x, -1.0f) << "the value follows at once";
    r.steps(20);
    EXPECT_TRUE(r.log.empty()) << "held through the change: no press, no hold";
    // Both keys must go up first, so that the next A counts as a new press.
    r.dev.queueKey(Key::A, false);
    r.dev.queueKey(Key::E, false);
    r.step();
    r.dev.queueKey(Key::A, true);
    r.step();
    // Steps so far are 2, 20, 1 for the release and 1 for the new press, which makes frame 24.
    EXPECT_EQ(r.only("move performed"), std::vector<std::string>{"move performed @24"});
}

// Changes restrictions around enabling and disabling, with A down throughout, and checks that the
// value always reflects the current restriction and not an earlier one.
TEST(MaskInProgress, MaskingADisabledActionLeavesNothingBehind) {
    MaskRig r;
    r.asset->setBindingMask(InputBinding::maskByGroup("Keyboard"));
    r.dev.queueKey(Key::A, true);
    r.step();
    r.asset->enable();
    EXPECT_EQ(r.action("move").readVec2().x, -1.0f);
    r.asset->setDevices(InputDeviceList{InputDeviceKind::Mouse});
    EXPECT_EQ(r.action("move").readVec2().x, 0.0f);
    r.asset->disable();
    // Lifted while the asset is disabled, so enabling again must pick up the new list; a
    // remembered zero would fail the last check.
    r.asset->setDevices(std::nullopt);
    r.asset->enable();
    EXPECT_EQ(r.action("move").readVec2().x, -1.0f);
}

// ---------------------------------------------------------------------------------------
struct FindCase {
    // One look-up with its expected position and owner; an index of -1 goes with an empty action
    // name when nothing matches.
    const char* what;
    InputBinding mask;
    int index;           // in the asset's list
    const char* action;  // "" for none
};

class FindBinding : public ::testing::TestWithParam<FindCase> {};

// Checks both results of findBinding(), then puts the binding it found back through matches(), so
// the search and the single test must agree on what a mask accepts.
TEST_P(FindBinding, GivesTheFirstMatchAndItsAction) {
    MaskRig r;
    // Starts at a real action on purpose: with a null start, the cases without a match would pass
    // even if findBinding() never wrote to it.
    platform::InputAction* action = &r.action("look");  // overwritten either way
    EXPECT_EQ(r.asset->findBinding(GetParam().mask, action), GetParam().index);
    if (*GetParam().action) {
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->name(), GetParam().action);
        // The action is passed along because a mask may name one. The cast of the index is sound
        // only in this branch, where the expected index is not -1.
        EXPECT_TRUE(GetParam().mask.matches(
            r.asset->bindings()[static_cast<std::size_t>(GetParam().index)], action));
    } else {
        EXPECT_EQ(action, nullptr);
    }
}

// A composite takes one entry and its parts follow it, so move fills 0 to 5 (composites at 0 and
// 3), then come fire 6 and 7, grab 8 and 9, look 10, jump 11, drop 12 and back 13 and 14. Group
// Mouse gives 6 because the first match wins; adding the action "back" skips it and gives 14.
INSTANTIATE_TEST_SUITE_P(
    Masks, FindBinding,
    ::testing::Values(
        FindCase{"empty", InputBinding{}, 0, "move"},
        FindCase{"composite", InputBinding::maskByPath("2DVector"), 0, "move"},
        FindCase{"part", InputBinding::maskByPath("<Keyboard>/rightArrow"), 5, "move"},
        FindCase{"path_any_case", InputBinding::maskByPath("<keyboard>/Q"), 10, "look"},
        FindCase{"group", InputBinding::maskByGroup("Mouse"), 6, "fire"},
        FindCase{"group_and_path", mask("<Keyboard>/ctrl", "Keyboard"), 7, "fire"},
        FindCase{"action", mask("", "Touch", "grab"), 9, "grab"},
        FindCase{"second_map", InputBinding::maskByPath("<Keyboard>/escape"), 13, "back"},
        FindCase{"second_map_group", mask("", "Mouse", "back"), 14, "back"},
        FindCase{"no_path", InputBinding::maskByPath("<Keyboard>/z"), -1, ""},
        FindCase{"no_group", InputBinding::maskByGroup("Gamepad"), -1, ""},
        FindCase{"path_outside_group", mask("<Keyboard>/q", "Keyboard"), -1, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Positions are relative to the map: the right mouse button is 1 in Menu but 14 in the asset's
// list.
TEST(FindBinding, OnAMapIndexesItsOwnBindingsAndIgnoresTheMasks) {
    MaskRig r;
    platform::InputActionMap& menu = *r.asset->findActionMap("Menu");
    ASSERT_EQ(menu.bindings().size(), 2u);
    EXPECT_EQ(menu.bindings()[1].path, "<Mouse>/rightButton");
    platform::InputAction* action = nullptr;
    EXPECT_EQ(menu.findBinding(InputBinding::maskByGroup("Mouse"), action), 1);
    EXPECT_EQ(action, menu.findAction("back"));
    // The path exists in Play, so -1 shows that the search stays inside its own map. It must also
    // reset the action found by the previous call.
    EXPECT_EQ(menu.findBinding(InputBinding::maskByPath("<Keyboard>/a"), action), -1);
    EXPECT_EQ(action, nullptr);
    // Look-ups see every binding, masked or not.
    r.asset->setBindingMask(InputBinding::maskByGroup("Touch"));
    r.asset->setDevices(InputDeviceList{});
    EXPECT_EQ(menu.findBinding(InputBinding::maskByGroup("Mouse"), action), 1);
}

TEST(Bindings, ListEveryMapsBindingsWithTheirParts) {
    MaskRig r;
    const auto all = r.asset->bindings();
    // Play gives 13: two composites with two parts each make 6, fire and grab 2 each, look, jump
    // and drop 1 each. Menu adds 2.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_TRUE(all[0].isComposite);
    EXPECT_EQ(all[0].name, "2D Vector");
    EXPECT_EQ(all[4].name, "left");
    EXPECT_EQ(all[4].path, "<Keyboard>/leftArrow");
    // The definition puts the group on the composite only; its parts take it over, which is what
    // lets a group mask reach them.
    EXPECT_EQ(all[4].groups, "Arrows");
    EXPECT_TRUE(all[4].isCompositePart);
    // The action name is filled in from the enclosing action, as the bindings in the definition
    // don't carry one.
    EXPECT_EQ(all[9].action, "grab");
    EXPECT_EQ(all[13].action, "back");
    const auto play = r.play().bindings();
    ASSERT_EQ(play.size(), 13u);
    // Same address, not just equal content: a map's list is a stretch of the asset's list and not
    // a copy.
    EXPECT_EQ(&play[0], &all[0]);
}

// ---------------------------------------------------------------------------------------
struct BadScheme {
    const char* schemes;
    const char* error;
};

class ControlSchemeErrors : public ::testing::TestWithParam<BadScheme> {};

// The rest of the document is valid, so the control schemes are the only thing the parser can
// object to. Each fragment must itself be well-formed JSON, or a syntax error would be reported
// instead.
TEST_P(ControlSchemeErrors, NameFilePointerAndExpectation) {
    const std::string json =
        std::string(R"({"version": 1, "maps": [], "controlSchemes": )") + GetParam().schemes + "}";
    std::string err;
    EXPECT_EQ(platform::InputActionAsset::parse(json, "bad.json", &err), nullptr);
    EXPECT_EQ(err, GetParam().error);
}

// Each message has the file name, a pointer to the offending value and what was expected there.
// For a missing member the pointer names the member that should exist. Scheme names clash
// regardless of case, and the later one is blamed: "k" at index 1. A bad device is blamed on the
// array element in its short form, but on devicePath in its object form.
INSTANTIATE_TEST_SUITE_P(
    Errors, ControlSchemeErrors,
    ::testing::Values(
        BadScheme{"3", "bad.json: /controlSchemes: an array of control schemes"},
        BadScheme{"[3]", "bad.json: /controlSchemes/0: a control scheme object"},
        BadScheme{"[{}]", "bad.json: /controlSchemes/0/name: a string (required)"},
        BadScheme{R"([{"name": "K"}, {"name": "k"}])",
                  "bad.json: /controlSchemes/1/name: a name no other control scheme has"},
        BadScheme{R"([{"name": "K", "bindingGroup": 5}])",
                  "bad.json: /controlSchemes/0/bindingGroup: a string"},
        BadScheme{R"([{"name": "K", "devices": "<Keyboard>"}])",
                  "bad.json: /controlSchemes/0/devices: an array of devices"},
        BadScheme{R"([{"name": "K", "devices": ["<Keyboard>", "<Joystick>"]}])",
                  "bad.json: /controlSchemes/0/devices/1: a device <Keyboard>, <Mouse>, "
                  "<Touchscreen> or <Gamepad>"},
        BadScheme{R"([{"name": "K", "devices": [7]}])",
                  "bad.json: /controlSchemes/0/devices/0: a device path or a device object"},
        BadScheme{R"([{"name": "K", "devices": [{"isOptional": true}]}])",
                  "bad.json: /controlSchemes/0/devices/0/devicePath: a string (required)"},
        BadScheme{R"([{"name": "K", "devices": [{"devicePath": "<Pen>"}]}])",
                  "bad.json: /controlSchemes/0/devices/0/devicePath: a device <Keyboard>, "
                  "<Mouse>, <Touchscreen> or <Gamepad>"},
        BadScheme{R"([{"name": "K", "devices": [{"devicePath": "<Mouse>", "isOptional": 1}]}])",
                  "bad.json: /controlSchemes/0/devices/0/isOptional: true or false"}));

// Leaving "controlSchemes" out and giving an empty array are both valid and give the same empty
// list.
TEST(ControlSchemeErrors, AnAssetWithoutSchemesHasNone) {
    Rig r;  // the player's own definition
    EXPECT_TRUE(r.asset->controlSchemes().empty());
    std::string err;
    auto empty = platform::InputActionAsset::parse(
        R"({"version": 1, "maps": [], "controlSchemes": []})", "ok.json", &err);
    ASSERT_NE(empty, nullptr) << err;
    EXPECT_TRUE(empty->controlSchemes().empty());
    EXPECT_TRUE(empty->bindings().empty());
}

}  // namespace
