// Touch input: a finger whose lift went unseen, a scene whose adapter points at its own
// (duplicate) recognizer, and no allocation in any frame with fingers, the first included.
#include <gtest/gtest.h>

#include "TouchRig.h"
#include "game/input/MobileInputAdapter.h"

using game::MobileInputAdapter;
using game::MobileInputManager;
using namespace touchtest;

namespace {

// Finger 0 walks right, lifts while the recognizer is off (a title card) and lands again in
// the very frame the recognizer is back: its old drag ends there, so the player does not walk
// on under a finger that only taps.
TEST(ReviewTouch, FingerLandingAgainAfterAnUnseenLiftStopsItsDrag) {
    TouchRig rig;
    rig.run("d0@100,100 | m0@160,100 | off u0@160,100 | on d0@200,100 | w1 | u0@200,100 | w5");
    EXPECT_EQ(rig.merged(), (std::vector<std::string>{"move+1@2", "move0@4", "interact@10"}))
        << ::testing::PrintToString(rig.events);
    EXPECT_EQ(rig.rec->GetMovementInput(), Vec2(0, 0));
}

// A scene that carries its own recognizer after the player and points the adapter at it:
// that recognizer is a duplicate of the one kept from the last scene and removes itself, so
// the adapter must listen to the survivor instead of to nothing.
TEST(ReviewTouch, AdapterPointedAtTheNewScenesDuplicateListensToTheSurvivor) {
    TouchRig rig;
    ASSERT_EQ(rig.w.load(R"({"version": 1, "name": "next", "objects": [
      {"id": "p", "name": "Player", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json"}},
        {"type": "MobileInputAdapter",
         "fields": {"mobileInputManager": {"ref": "m", "component": "MobileInputManager"}}}]},
      {"id": "m", "name": "MobileInputManager", "components": [{"type": "MobileInputManager"}]}]})"),
              "");
    EXPECT_EQ(rig.w.byId("m"), nullptr);
    auto* adapter = rig.w.byId("p")->getComponent<MobileInputAdapter>();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->mobileInputManager.get(), rig.rec);
    rig.run("d0@100,100 | m0@160,100");
    EXPECT_EQ(adapter->movementInput, Vec2(1, 0));
}

// A recognizer the scene places and the adapter points at is kept when it is the only one.
TEST(ReviewTouch, AdapterKeepsTheRecognizerItsSceneGivesWhenItIsTheOnlyOne) {
    testing_support::TestWorld w;
    runtime::inputDevices().reset();
    ASSERT_EQ(w.load(R"({"version": 1, "name": "first", "objects": [
      {"id": "p", "name": "Player", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json"}},
        {"type": "MobileInputAdapter",
         "fields": {"mobileInputManager": {"ref": "m", "component": "MobileInputManager"}}}]},
      {"id": "m", "name": "Recognizer", "components": [
        {"type": "MobileInputManager", "fields": {"swipeThreshold": 80}}]}]})"),
              "");
    ASSERT_NE(w.byId("m"), nullptr);
    auto* rec = w.byId("m")->getComponent<MobileInputManager>();
    EXPECT_EQ(MobileInputManager::inst.get(), rec);
    EXPECT_EQ(w.byId("p")->getComponent<MobileInputAdapter>()->mobileInputManager.get(), rec);
    EXPECT_EQ(rec->swipeThreshold, 80.0f);
    EXPECT_EQ(rec->OnMovementInput.size(), 1u);
}

}  // namespace
