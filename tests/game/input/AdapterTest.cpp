// The touch adapter: its subscription to the recognizer, the player calls it makes (only for
// actions the player's action set has), and the one-shot flags.
#include <gtest/gtest.h>

#include "TouchRig.h"
#include "game/input/MobileInputAdapter.h"
#include "platform/Name.h"
#include "runtime/core/Assets.h"

using game::MobileInputAdapter;
using game::MobileInputManager;
using namespace touchtest;

// Polls the fire flag every frame, as the weapons do.
class FireFlagReader : public platform::Behaviour {
    // Reading the fire flag also clears it, so `taken` counts the taps this reader won, not the
    // frames in which a tap was visible.
    SL_TYPE(FireFlagReader)
  public:
    int taken = 0;
    void onFrame() override {
        if (MobileInputAdapter::GetFireInput()) ++taken;
    }
};
void FireFlagReader::describe(platform::TypeBuilder& t) {
    t.field("taken", &FireFlagReader::taken);
}
// Registration lets a scene's JSON name this type as a component, which
// CompetingReadersShareOneTap relies on.
SL_REGISTER(FireFlagReader)

namespace {

// Builds a one-player scene around the adapter. `actions` picks one of three setups: empty gives a
// PlayerInput without an asset, "none" gives no PlayerInput at all, and anything else is taken as
// the asset path. `adapterFields` goes inside the adapter's field braces as it is. `extra` is
// spliced in right after the player object, so it has to begin with a comma.
std::string playerScene(const std::string& adapterFields, const std::string& actions,
                        const std::string& extra = "") {
    // Each non-empty variant ends in a comma because the adapter component follows it in the same
    // array.
    std::string pi = actions.empty()     ? std::string(R"({"type": "PlayerInput"},)")
                     : actions == "none" ? std::string()
                                         : R"({"type": "PlayerInput", "fields": {"actions": ")" +
                                               actions + R"("}},)";
    return R"({"version": 1, "name": "adapter", "objects": [
      {"id": "p", "name": "Player", "tag": "Player", "components": [)" +
           pi + R"({"type": "MobileInputAdapter", "fields": {)" + adapterFields + R"(}}]})" +
           extra + "]}";
}
const std::string kFullActions = "input/PlayerInputs.json";

// The flags are static and outlive a test's world, so one left raised would leak into the next
// test. Interact is lowered by reading it, since a read clears the flag.
void lowerFlags() {
    MobileInputAdapter::SetFireInput(false);
    MobileInputAdapter::SetWeaponSwapInput(false);
    MobileInputAdapter::GetInteractInput();
}

// Loads a scene on top of a running touch rig. The rig is the first member, so its recognizer
// already exists when the adapter in the scene wakes up and looks for one. The flags are lowered
// before the load and again on destruction, so neither an earlier test's leftovers nor this one's
// get through.
struct AdapterRig {
    TouchRig touch;  // supplies the devices, the world and the stand-in player flags
    MobileInputAdapter* adapter = nullptr;

    // `testAssets`: the scene's assets come from the tests' own data folder.
    explicit AdapterRig(const std::string& scene, Flags f = {}, bool testAssets = false)
        : touch(f) {
        lowerFlags();
        // The asset root is global, so it is put back right after the load; otherwise later tests
        // would look for their assets in the test data folder.
        const std::string root = runtime::Assets::root();
        if (testAssets)
            runtime::Assets::setRoot(std::string(SIDELANE_TESTS_DIR) + "/game/input/data");
        // A fatal ASSERT cannot be used in a constructor, so a failed load is only recorded here
        // and the tests check `adapter` for null before using it.
        EXPECT_EQ(touch.w.load(scene), "");
        runtime::Assets::setRoot(root);
        if (auto* p = touch.w.byId("p")) adapter = p->getComponent<MobileInputAdapter>();
        touch.step();
    }
    ~AdapterRig() { lowerFlags(); }
};

TEST(Adapter, ListensToTheRecognizerThatSurvivedTheLoad) {
    AdapterRig r(playerScene("", kFullActions));
    ASSERT_NE(r.adapter, nullptr);
    EXPECT_EQ(r.adapter->mobileInputManager.get(), r.touch.rec);
    EXPECT_EQ(r.adapter->playerInput.get(),
              r.touch.w.byId("p")->getComponent<platform::PlayerInput>());
    // The rig's own listener and the adapter.
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 2u);
    EXPECT_EQ(r.touch.rec->OnWeaponSwapInput.size(), 2u);

    // The scripts put a finger down (d), move it (m), lift it (u) or let frames pass (w); the
    // digit after d, m or u is the finger. Here finger 0 goes from x 100 to 160, 60 to the right,
    // which reads as (1, 0).
    r.touch.run("d0@100,100 | m0@160,100");
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(1, 0));
    // The finger never left the screen: 30 is 70 to the left of where it went down, so the
    // direction flips to (-1, 0) without a new touch.
    r.touch.run("w3 | m0@30,100");
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(-1, 0));
    r.touch.run("u0@30,100");
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(0, 0));
}

TEST(Adapter, FlickMovementStaysUntilTheNextMovementEvent) {
    AdapterRig r(playerScene("", kFullActions));
    // Finger 0 rests while finger 1 flicks from 300 to 370. Both are lifted and frames pass, yet
    // the movement stays (1, 0), because lifting the resting finger sends no movement event.
    r.touch.run("d0@100,100 | d1@300,100 | u1@370,100 | w8 | u0@100,100 | w5");
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(1, 0));
    // An ordinary drag does end with a zero movement on lift, and that is what finally clears the
    // flick.
    r.touch.run("d0@100,100 | m0@40,100 | u0@40,100");
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(0, 0));
}

TEST(Adapter, UnsubscribesOnDisableAndSubscribesAgainOnEnable) {
    AdapterRig r(playerScene("", kFullActions));
    r.adapter->setEnabled(false);
    // Only the rig's own listener is left on each event.
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 1u);
    EXPECT_EQ(r.touch.rec->OnInteractInput.size(), 1u);
    r.touch.run("d0@100,100 | m0@160,100 | w2");
    EXPECT_EQ(r.adapter->movementInput, Vec2(0, 0));
    r.adapter->setEnabled(true);
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 2u);
    // The finger has been held at 160 since before the adapter was enabled. One more frame is
    // enough to get (1, 0), so the recognizer keeps reporting a held drag and the adapter needs no
    // new touch to catch up.
    r.touch.run("w1");
    EXPECT_EQ(r.adapter->movementInput, Vec2(1, 0));
}

TEST(Adapter, NextScenesAdapterTakesOverTheSubscription) {
    AdapterRig r(playerScene("", kFullActions));
    // The load replaces the scene, and the old adapter with it, while the recognizer lives on.
    // From here r.adapter is only good for comparing addresses and must not be dereferenced.
    ASSERT_EQ(r.touch.w.load(playerScene("", kFullActions)), "");
    auto* next = r.touch.w.byId("p")->getComponent<MobileInputAdapter>();
    ASSERT_NE(next, r.adapter);
    // Still two, the rig and the new adapter: a third would mean that the old adapter had not
    // unsubscribed.
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 2u);
    r.touch.run("w1 | d0@100,100 | m0@160,100");
    EXPECT_EQ(next->movementInput, Vec2(1, 0));
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(1, 0));
}

// A scene that carries its own recognizer after the player: that one removes itself as a
// duplicate, and the adapter must end up on the one that lives on.
TEST(Adapter, IgnoresADuplicateRecognizerOfTheNewScene) {
    AdapterRig r(playerScene("", kFullActions, R"(,
      {"id": "m", "name": "MobileInputManager", "components": [{"type": "MobileInputManager"}]})"));
    // The scene's own recognizer is already gone, which is why its id finds nothing.
    EXPECT_EQ(r.touch.w.byId("m"), nullptr);
    EXPECT_EQ(r.adapter->mobileInputManager.get(), r.touch.rec);
    r.touch.run("d0@100,100 | m0@160,100");
    EXPECT_EQ(r.adapter->movementInput, Vec2(1, 0));
}

// Uses a bare world instead of the rig, because the rig would bring a recognizer of its own. The
// adapter has to make one during the load, before any frame, and mark it to survive later scene
// loads.
TEST(Adapter, CreatesTheRecognizerWhenNoneExists) {
    testing_support::TestWorld w;
    ASSERT_EQ(w.load(playerScene("", kFullActions)), "");
    platform::GameObject* made = platform::findByName("MobileInputManager");
    ASSERT_NE(made, nullptr);
    auto* rec = made->getComponent<MobileInputManager>();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(MobileInputManager::inst.get(), rec);
    EXPECT_TRUE(made->keptOnLoad());
    // One listener only, the adapter: there is no rig to add a second.
    EXPECT_EQ(rec->OnJumpInput.size(), 1u);
    EXPECT_EQ(w.byId("p")->getComponent<MobileInputAdapter>()->mobileInputManager.get(), rec);
}

// With detection off and no recognizer around, the adapter must not create one, and the static
// getters still have to answer with idle values.
TEST(Adapter, KeyboardOnlyAdapterStaysIdle) {
    testing_support::TestWorld w;
    ASSERT_EQ(w.load(playerScene(R"("autoDetectMobile": false)", kFullActions)), "");
    w.frame();
    EXPECT_EQ(platform::findByName("MobileInputManager"), nullptr);
    EXPECT_FALSE(MobileInputAdapter::IsMobileInputActive());
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(0, 0));
}

// Touch movement off: an existing recognizer is referenced but not listened to, and the
// adapter's later disable still leaves it clean.
TEST(Adapter, KeyboardOnlyAdapterDoesNotSubscribeToAnExistingRecognizer) {
    AdapterRig r(playerScene(R"("autoDetectMobile": false)", kFullActions));
    EXPECT_EQ(r.adapter->mobileInputManager.get(), r.touch.rec);
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 1u);
    r.adapter->setEnabled(false);
    // Disabling an adapter that never subscribed must not take away somebody else's listener; the
    // one left is the rig's.
    EXPECT_EQ(r.touch.rec->OnMovementInput.size(), 1u);
}

// The player call, and the interact flag, happen only for an action the player's action set
// has; whether the player-input component is enabled does not matter.
struct AllowCase {
    const char* name;
    std::string actions;  // asset path; "" for a component with no asset, "none" for no component
    bool testAsset;       // `actions` is in the tests' data folder
    bool disableInput;
    // Expected outcome per action: true when the adapter passes the gesture on to the player.
    bool interactAllowed, crouchAllowed, climbAllowed;
    bool jumpAllowed, grabAllowed, releaseAllowed;
};
// Makes the test framework print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AllowCase& c, std::ostream* os) {
    *os << c.name;
}

class AllowedActions : public ::testing::TestWithParam<AllowCase> {};

TEST_P(AllowedActions, GateTheInteractFlag) {
    const AllowCase& c = GetParam();
    AdapterRig r(playerScene("", c.actions), {}, c.testAsset);
    ASSERT_NE(r.adapter, nullptr);
    if (c.disableInput)
        r.touch.w.byId("p")->getComponent<platform::PlayerInput>()->setEnabled(false);
    // Down and up on the same spot is a tap, which means interact here because the player holds no
    // gun.
    r.touch.run("d0@100,100 | u0@100,100 | w5");
    EXPECT_EQ(MobileInputAdapter::GetInteractInput(), c.interactAllowed);
}

TEST_P(AllowedActions, GateTheCrouchCall) {
    const AllowCase& c = GetParam();
    AdapterRig r(playerScene("", c.actions), {}, c.testAsset);
    ASSERT_NE(r.adapter, nullptr);
    if (c.disableInput)
        r.touch.w.byId("p")->getComponent<platform::PlayerInput>()->setEnabled(false);
    game::Life& life = *r.touch.life;
    // Calls the crouch directly first, to learn whether the controller reacts at all, then undoes
    // it. Without this probe, a controller that ignores the call would look like an adapter that
    // blocks it.
    life.onChrounch();
    const bool crouchWorks = life.isCrounching;
    life.isCrounching = false;
    if (!crouchWorks) GTEST_SKIP() << "the player controller's crouch is not in the build yet";
    // 60 downwards, from y 100 to 40, is the crouch gesture.
    r.touch.run("d0@100,100 | m0@100,40 | u0@100,40");
    EXPECT_EQ(life.isCrounching, c.crouchAllowed);
}

TEST_P(AllowedActions, GateTheClimbCall) {
    const AllowCase& c = GetParam();
    // The climbable flag turns the upward swipe into a climb; the same swipe is a jump in the
    // grounded test below.
    AdapterRig r(playerScene("", c.actions), Flags{.climable = true}, c.testAsset);
    ASSERT_NE(r.adapter, nullptr);
    if (c.disableInput)
        r.touch.w.byId("p")->getComponent<platform::PlayerInput>()->setEnabled(false);
    // A climb lets go of any crate first: that is what shows the call arrived.
    game::Life& life = *r.touch.life;
    life.interactingWithObj = true;
    r.touch.run("d0@100,100 | m0@100,160 | u0@100,160");
    // The recognizer reports the climb in every case, allowed or not. Asserting this first means
    // that an unchanged crate mark can only come from the adapter's check, not from a gesture that
    // was missed.
    ASSERT_EQ(r.touch.count("climb"), 1);
    EXPECT_EQ(!life.interactingWithObj, c.climbAllowed);
}

TEST_P(AllowedActions, GateTheJumpGrabAndReleaseCalls) {
    const AllowCase& c = GetParam();
    // One player state serves three gestures in a row: holding still next to something pullable
    // grabs, lifting the finger releases, and a later upward swipe jumps.
    AdapterRig r(playerScene("", c.actions), Flags{.pullable = true, .grounded = true},
                 c.testAsset);
    ASSERT_NE(r.adapter, nullptr);
    if (c.disableInput)
        r.touch.w.byId("p")->getComponent<platform::PlayerInput>()->setEnabled(false);
    game::Life& life = *r.touch.life;
    // With no crate in reach a grab lets go at once: both calls clear the crate mark.
    life.interactingWithObj = true;
    r.touch.run("d0@100,100 | w7");
    ASSERT_EQ(r.touch.count("grab"), 1);
    EXPECT_EQ(!life.interactingWithObj, c.grabAllowed) << "grab";
    // Raised again because an allowed grab has just cleared it, and the release could not be seen
    // otherwise.
    life.interactingWithObj = true;
    r.touch.run("u0@100,100");
    ASSERT_EQ(r.touch.count("release"), 1);
    EXPECT_EQ(!life.interactingWithObj, c.releaseAllowed) << "release";
    // An accepted jump starts the controller's jump cool-down.
    life.ispullable = false;
    r.touch.run("w8 | d0@100,100 | m0@100,160 | u0@100,160");
    ASSERT_EQ(r.touch.count("jump"), 1);
    EXPECT_EQ(life.coolDownTimer > 0, c.jumpAllowed) << "jump";
}

// The second row has the full action set but a disabled component and still allows everything,
// which separates having an action from listening to the keyboard. The next two rows use sets that
// lack opposite halves of the actions, so a check against the wrong action name would show. In the
// last two there is no set to look in, so all six calls are refused.
INSTANTIATE_TEST_SUITE_P(
    Adapter, AllowedActions,
    ::testing::Values(AllowCase{"full_action_set", kFullActions, false, false, true, true, true,
                                true, true, true},
                      AllowCase{"keyboard_switched_off", kFullActions, false, true, true, true,
                                true, true, true, true},
                      AllowCase{"set_lacks_interact_crouch_and_climb", "NoInteractCrouchClimb.json",
                                true, false, false, false, false, true, true, true},
                      AllowCase{"set_lacks_jump_pull_and_pulloff", "NoJumpPullPulloff.json", true,
                                false, true, true, true, false, false, false},
                      AllowCase{"input_component_without_asset", "", false, false, false, false,
                                false, false, false, false},
                      AllowCase{"no_input_component", "none", false, false, false, false, false,
                                false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The full action set lets each handler past its action check and on to the cleared instances.
// Reaching the end without a crash is the whole test.
TEST(Adapter, PlayerCallsSkipMissingTargets) {
    AdapterRig r(playerScene("", kFullActions));
    game::Life::inst = nullptr;
    game::climbsys::inst = nullptr;
    r.adapter->HandleJumpInput();
    r.adapter->HandleCrouchInput();
    r.adapter->HandleClimbInput();
    r.adapter->HandleGrabInput();
    r.adapter->HandleGrabReleaseInput();
    SUCCEED();
}

// Fire and weapon swap have no check: they come from taps even without the action set.
TEST(Adapter, FireAndSwapFlagsNeedNoAction) {
    // With a gun in hand a tap means fire, and two fingers tapping together mean weapon swap. The
    // scene has no PlayerInput at all, so neither flag can depend on an action.
    AdapterRig r(playerScene("", "none"), Flags{.gun = true});
    r.touch.run("d0@100,100 | u0@100,100 | w5");
    EXPECT_TRUE(MobileInputAdapter::GetFireInput());
    r.touch.run("d0@100,100 | d1@300,100 | u0@100,100 | u1@300,100");
    EXPECT_TRUE(MobileInputAdapter::GetWeaponSwapInput());
    EXPECT_FALSE(MobileInputAdapter::GetInteractInput());
}

TEST(Flags, StayRaisedUntilReadAndAReadClearsThem) {
    struct FlagOps {
        const char* name;
        void (*raise)();
        bool (*get)();
        // Points at the flag itself, so the test can look at it without the clearing read that the
        // getter does.
        bool* storage;
    };
    const FlagOps flags[] = {
        {"fire", [] { MobileInputAdapter::SetFireInput(true); }, &MobileInputAdapter::GetFireInput,
         &MobileInputAdapter::fireInputThisFrame},
        {"interact", &MobileInputAdapter::TriggerInteract, &MobileInputAdapter::GetInteractInput,
         &MobileInputAdapter::interactInputThisFrame},
        {"swap", [] { MobileInputAdapter::SetWeaponSwapInput(true); },
         &MobileInputAdapter::GetWeaponSwapInput, &MobileInputAdapter::weaponSwapInputThisFrame},
    };
    AdapterRig r(playerScene("", kFullActions));
    for (const FlagOps& f : flags) {
        SCOPED_TRACE(f.name);
        f.raise();
        r.touch.run("w10");  // nothing lowers a flag at the end of a frame
        // Checked through the storage, since calling the getter here would use up the read that
        // the next line tests.
        EXPECT_TRUE(*f.storage);
        EXPECT_TRUE(f.get());
        EXPECT_FALSE(f.get());
    }
    // The setter can also withdraw a flag that nobody has read yet.
    MobileInputAdapter::SetFireInput(true);
    MobileInputAdapter::SetFireInput(false);
    EXPECT_FALSE(MobileInputAdapter::GetFireInput());
}

TEST(Flags, OnScreenControlsRaiseThemByOperation) {
    AdapterRig r(playerScene("", kFullActions));
    platform::GameObject& p = *r.touch.w.byId("p");
    // The argument carries its kind next to its value, so both are set for the two operations that
    // take a bool; TriggerInteract takes none.
    platform::OpArg on;
    on.kind = platform::ArgKind::Bool;
    on.b = true;
    EXPECT_EQ(platform::callOperation(p, platform::Name("TriggerInteract")), 1);
    EXPECT_EQ(platform::callOperation(p, platform::Name("SetFireInput"), on), 1);
    EXPECT_EQ(platform::callOperation(p, platform::Name("SetWeaponSwapInput"), on), 1);
    EXPECT_TRUE(MobileInputAdapter::GetInteractInput());
    EXPECT_TRUE(MobileInputAdapter::GetFireInput());
    EXPECT_TRUE(MobileInputAdapter::GetWeaponSwapInput());
}

// Two weapons poll the fire flag: one tap is taken by exactly one of them.
TEST(Flags, CompetingReadersShareOneTap) {
    AdapterRig r(playerScene("", kFullActions, R"(,
      {"id": "a", "name": "Melee", "components": [{"type": "FireFlagReader"}]},
      {"id": "b", "name": "Gun", "components": [{"type": "FireFlagReader"}]})"),
                 Flags{.gun = true});
    auto* a = r.touch.w.byId("a")->getComponent<FireFlagReader>();
    auto* b = r.touch.w.byId("b")->getComponent<FireFlagReader>();
    r.touch.run("d0@100,100 | u0@100,100 | w6");
    // Only the sum is checked: which reader polls first, and so wins the tap, does not matter.
    EXPECT_EQ(a->taken + b->taken, 1);
    // Two more taps bring the total from 1 to 3. The wait between them lets the first be taken
    // before the second raises the flag again, as a single bool cannot count two taps.
    r.touch.run("d0@100,100 | u0@100,100 | w6 | d0@100,100 | u0@100,100 | w6");
    EXPECT_EQ(a->taken + b->taken, 3);
}

// A flag raised with no reader around waits for the first one that comes.
TEST(Flags, RaisedInteractWaitsForALaterReader) {
    AdapterRig r(playerScene("", kFullActions));
    // The tap is followed by 35 frames in which nobody reads the flag; it neither expires nor is
    // raised a second time, so one read gets it and the next finds it down.
    r.touch.run("d0@100,100 | u0@100,100 | w5 | w30");
    EXPECT_TRUE(MobileInputAdapter::GetInteractInput());
    EXPECT_FALSE(MobileInputAdapter::GetInteractInput());
}

}  // namespace
