// --debug-logs opens the logging gate at start; without it gated messages stay silent.
#include <gtest/gtest.h>

#include "support/Run.h"

using testing_support::runGame;
using testing_support::testFile;

TEST(DebugLogsFlag, OpensTheGateAtStartOnlyWhenGiven) {
    for (bool flag : {false, true}) {
        std::vector<std::string> args = {
            "--headless", "--scene", testFile("game/debug/scenes/gate.json"), "--frames", "2",
            "--prefs",    ":memory:"};
        // A scripted call of an unknown sound: the registry reports it through the gate.
        args.insert(args.end(), {"--input", testFile("game/debug/scenes/unknown_sound.json")});
        if (flag) args.push_back("--debug-logs");
        auto r = runGame(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(
            r.err.find("AudioManager: Play of unknown sound \"nope\" ignored") != std::string::npos,
            flag)
            << r.err;
        EXPECT_EQ(r.dump["statics"]["DebugManager.s_enableDebugLogs"], flag);
    }
}
