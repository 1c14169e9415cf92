// The touch road end to end: the game binary, headless, fed a scripted drag and tap.
#include <gtest/gtest.h>

#include "support/Run.h"

using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

// Starts the game as its own run with a fixed scene and input script, and returns its status,
// error text and final dump. Extra arguments go after the fixed ones.
testing_support::RunResult play(int frames, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     testFile("game/input/data/touch_player.json"),
                                     "--input",
                                     testFile("game/input/data/drag_then_tap.json"),
                                     "--frames",
                                     std::to_string(frames),
                                     "--prefs",
                                     ":memory:"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runGame(args);
}

TEST(TouchRun, DragMovesThenTapRaisesInteract) {
    // A dump shows only the state at the end of a run, so two moments need two runs of the same
    // script: 30 frames stop while the drag still moves the player, 70 stop where the tap's
    // interact flag is set. If the timing in drag_then_tap.json changes, both counts must be
    // chosen again.
    auto during = play(30);
    ASSERT_EQ(during.status, 0) << during.err;
    const auto& adapter = dumpComponent(dumpObject(during.dump, "Player"), "MobileInputAdapter");
    EXPECT_EQ(adapter["fields"]["movementInput"], nlohmann::json({1.0, 0.0})) << adapter.dump();
    EXPECT_FALSE(dumpObject(during.dump, "MobileInputManager").is_null());

    auto after = play(70);
    ASSERT_EQ(after.status, 0) << after.err;
    const auto& later = dumpComponent(dumpObject(after.dump, "Player"), "MobileInputAdapter");
    EXPECT_EQ(later["fields"]["movementInput"], nlohmann::json({0.0, 0.0}));
    EXPECT_EQ(after.dump["statics"]["MobileInputAdapter.interactInputThisFrame"], true);
}

TEST(TouchRun, KeyboardMovementChosenFromTheCommandLine) {
    // Both settings are turned off together. The script and the 30 frames are those that gave
    // movement {1, 0} above, so {0, 0} here shows that the drag no longer reaches the adapter.
    auto r = play(30, {"--set", "MobileInputAdapter.autoDetectMobile=false", "--set",
                       "MobileInputAdapter.useMobileInput=false"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dumpObject(r.dump, "MobileInputManager").is_null());
    EXPECT_TRUE(r.dump["statics"]["MobileInputManager.inst"].is_null());
    const auto& adapter = dumpComponent(dumpObject(r.dump, "Player"), "MobileInputAdapter");
    EXPECT_EQ(adapter["fields"]["useMobileInput"], false);
    EXPECT_EQ(adapter["fields"]["movementInput"], nlohmann::json({0.0, 0.0}));
}

}  // namespace
