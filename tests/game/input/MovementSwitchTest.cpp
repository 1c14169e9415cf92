// Which road the player's movement comes from: the adapter's switch and its static queries.
#include <gtest/gtest.h>

#include "game/input/MobileInputAdapter.h"
#include "support/TestWorld.h"

using game::MobileInputAdapter;
using platform::Vec2;
using testing_support::TestWorld;

namespace {

// Builds a scene with one object, "p", carrying the adapter. The two switches are written into the
// text as JSON booleans, so they reach the component through its scene fields as they would from a
// scene file.
std::string adapterScene(bool autoDetect, bool useMobile) {
    return std::string(R"({"version": 1, "name": "switch", "objects": [
      {"id": "p", "name": "Player", "components": [
        {"type": "MobileInputAdapter", "fields": {"autoDetectMobile": )") +
           (autoDetect ? "true" : "false") + R"(, "useMobileInput": )" +
           (useMobile ? "true" : "false") + "}}]}]}";
}

// The two scene switches and the answer expected once the adapter has run a frame.
struct SwitchCase {
    const char* name;
    bool autoDetect, useMobile;
    bool activeAfterFirstFrame;
};
// Failures name the case instead of dumping its bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class MovementSource : public ::testing::TestWithParam<SwitchCase> {};

// Registration and the switch are separate things: the first frame sets the instance, and only
// then do the two fields decide whether mobile input is active.
TEST_P(MovementSource, RegistersOnFirstFrameAndAnswersFromIt) {
    const SwitchCase& c = GetParam();
    TestWorld w;
    // load returns an error text, so the empty string means success.
    ASSERT_EQ(w.load(adapterScene(c.autoDetect, c.useMobile)), "");
    auto* a = w.byId("p")->getComponent<MobileInputAdapter>();
    ASSERT_NE(a, nullptr);
    // Before its first frame the adapter is not registered: keyboard movement.
    EXPECT_FALSE(MobileInputAdapter::IsMobileInputActive());
    a->movementInput = Vec2(1, 0);
    // The component already holds (1, 0), but the static query goes through the registered
    // instance and finds none.
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(0, 0));

    w.frame();
    EXPECT_EQ(MobileInputAdapter::instance.get(), a);
    EXPECT_EQ(MobileInputAdapter::IsMobileInputActive(), c.activeAfterFirstFrame);
    // Holds in each row, also with both switches off: the value passes through as soon as the
    // adapter is registered, so callers have to ask IsMobileInputActive before they use it.
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(1, 0));
    EXPECT_EQ(a->GetMovementInput(), Vec2(1, 0));
}

// Either switch is enough; the answer is false only when both are off.
INSTANTIATE_TEST_SUITE_P(
    Switch, MovementSource,
    ::testing::Values(SwitchCase{"defaults_force_touch", true, false, true},
                      SwitchCase{"auto_detect_with_use_set", true, true, true},
                      SwitchCase{"use_set_without_auto_detect", false, true, true},
                      SwitchCase{"both_off_gives_keyboard", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MovementSource, DestroyedAdapterCountsAsAbsent) {
    TestWorld w;
    ASSERT_EQ(w.load(adapterScene(true, true)), "");
    w.frame();
    auto* a = w.byId("p")->getComponent<MobileInputAdapter>();
    a->movementInput = Vec2(-1, 0);
    ASSERT_TRUE(MobileInputAdapter::IsMobileInputActive());
    platform::destroy(w.byId("p"));
    // No frame runs after destroy, so the static queries must notice the dead adapter at once. The
    // zero below also shows that its last value of (-1, 0) is not kept.
    EXPECT_FALSE(MobileInputAdapter::IsMobileInputActive());
    EXPECT_EQ(MobileInputAdapter::GetStaticMovementInput(), Vec2(0, 0));
}

// The second scene has both switches off, which tells two kinds of "not active" apart: no adapter
// registered yet, and one registered that says no.
TEST(MovementSource, NewSceneReadsAbsentUntilItsAdapterRegisters) {
    TestWorld w;
    ASSERT_EQ(w.load(adapterScene(true, true)), "");
    w.frame();
    ASSERT_TRUE(MobileInputAdapter::IsMobileInputActive());
    ASSERT_EQ(w.load(adapterScene(false, false)), "");
    // The old scene's adapter went with the load and the new one has not had its first frame.
    EXPECT_FALSE(MobileInputAdapter::instance);
    w.frame();
    EXPECT_TRUE(MobileInputAdapter::instance);
    EXPECT_FALSE(MobileInputAdapter::IsMobileInputActive());
}

}  // namespace
