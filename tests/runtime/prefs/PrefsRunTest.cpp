// The store in a run of the game: opened from --prefs before the first scene, flushed on the
// quit path, listed in the state dump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PrefsTestUtil.h"
#include "platform/Prefs.h"
#include "runtime/core/World.h"
#include "runtime/driver/Dump.h"
#include "runtime/driver/Runner.h"
#include "runtime/prefs/PrefsStore.h"

using platform::Prefs;
using runtime::PrefsStatus;
using runtime::PrefsStore;

namespace {

class PrefsRunTest : public prefs_test::ScratchDir {
  protected:
    // Each test gets an empty scene written into its scratch directory, so nothing but the prefs
    // argument and the calls made by the test can change the outcome.
    runtime::RunOptions options(const std::string& prefs) {
        runtime::RunOptions o;
        o.headless = true;
        o.scene = file("empty.json");
        prefs_test::writeBytes(o.scene, R"({"version": 1, "name": "Empty", "objects": []})");
        o.frames = 2;
        o.prefs = prefs;
        return o;
    }
};

TEST_F(PrefsRunTest, RunReadsTheFileAndFlushesOnItsWayOut) {
    const std::string path = file("prefs.sqlite3");
    {
        // A separate store seeds the file, and its scope ends before the run opens the same path.
        PrefsStore s;
        ASSERT_TRUE(s.open(path).ok());
        s.setInt("continue", 1);
        ASSERT_TRUE(s.save().ok());
    }
    const runtime::RunOptions o = options(path);
    {
        runtime::RunSession run(o);
        ASSERT_EQ(run.start(), "");
        EXPECT_EQ(&PrefsStore::active(), &PrefsStore::runStore());
        EXPECT_EQ(Prefs::getInt("continue"), 1);
        Prefs::setFloat("mainVol", 35);  // written during play, never saved by the game
        // JSON has no NaN number, so the dump has to carry this value as the string "NaN", checked
        // below.
        Prefs::setFloat("sfxVol", std::nanf(""));
        Prefs::deleteKey("continue");
        run.frame(1.0f / 60);
        const nlohmann::json dump = runtime::dumpState(run.world());
        EXPECT_EQ(dump["prefs"]["mainVol"], (nlohmann::json{{"type", "float"}, {"value", 35.0}}));
        EXPECT_EQ(dump["prefs"]["sfxVol"]["value"], "NaN");
        EXPECT_FALSE(dump["prefs"].contains("continue"));
        // Nothing above calls save(), so the values that "after" finds on disk must have been
        // written by finish().
        EXPECT_EQ(run.finish(), 0);
    }
    // The run store outlives the RunSession. It is closed and dropped as current so the file is
    // read back by an independent store and the facade no longer points at it.
    PrefsStore::runStore().close();
    PrefsStore::setCurrent(nullptr);
    PrefsStore after;
    ASSERT_EQ(after.open(path).code, PrefsStatus::Code::Ok);
    EXPECT_EQ(after.getFloat("mainVol"), 35.0f);
    EXPECT_FALSE(after.hasKey("continue"));
}

TEST_F(PrefsRunTest, UnusablePrefsArgumentStopsTheRun) {
    const runtime::RunOptions o = options(dir_.string());  // a directory
    runtime::RunSession run(o);
    // start() reports failure as a non-empty string; it has to name both the option and the path
    // so that the user can tell which argument was refused.
    const std::string error = run.start();
    EXPECT_NE(error.find("--prefs"), std::string::npos) << error;
    EXPECT_NE(error.find(dir_.string()), std::string::npos) << error;
}

}  // namespace
