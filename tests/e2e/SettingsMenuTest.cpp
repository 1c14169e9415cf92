// The main menu's settings panel end to end on a real store file: a first launch moves both
// volume sliders and picks the high quality; the next launch finds them restored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Run.h"

using testing_support::dumpComponent;
using testing_support::dumpObject;
using testing_support::runGame;
using testing_support::testFile;

namespace {

std::string menuScene() {
    return std::string(SIDELANE_ASSETS_DIR) + "/scenes/main_menu.json";
}

// Every number is read as a float, so the dropdown's choice compares as 2.0f just like a slider's
// value.
float fieldValue(const nlohmann::json& dump, const char* path, const char* type) {
    return dumpComponent(dumpObject(dump, path), type)["fields"]["value"].get<float>();
}

// The closing newline pins the end of the line: "Slider Value: 10" is not found in "Slider Value:
// 100". Whatever the log puts before INFO is ignored.
bool hasLine(const std::string& log, const std::string& line) {
    return log.find("INFO " + line + "\n") != std::string::npos;
}

TEST(SettingsMenu, VolumesAndQualityChosenInOneLaunchAreBackInTheNext) {
    char dir[] = "/tmp/sidelane-settings-XXXXXX";
    // mkdtemp fills in the X's in place, so dir has to be a writable array; the new, empty
    // directory is what makes the first launch a fresh one.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string store = std::string(dir) + "/prefs.sqlite3";

    // Launch 1: a fresh store; the sliders are moved and the third quality picked.
    auto first = runGame({"--headless", "--scene", menuScene(), "--frames", "12", "--prefs", store,
                          "--debug-logs", "--input", testFile("e2e/settings/choose.json")});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string log1 = first.out + first.err;
    // Each line is looked up on its own, so their order is not checked. The two Saved lines show
    // one slider moving at a time: 35 to 10 with the effects still at 45, then 45 to 22.5.
    for (const char* line :
         {"Awake: mainVol = 35, sfxVol = 45", "Loading Graphics", "Slider Value: 10",
          "DebugVolume: Saved mainVol = 10, sfxVol = 45",
          "DebugVolume: Saved mainVol = 10, sfxVol = 22.5", "Update: sfxSlider.value = 22.5"})
        EXPECT_TRUE(hasLine(log1, line)) << line << "\n" << log1;
    EXPECT_FALSE(hasLine(log1, "Already Played"));
    // Levels count from 0, so the third quality is 2, and GraphicIndex stores the same number.
    EXPECT_EQ(first.dump["quality"]["level"], 2);
    EXPECT_EQ(first.dump["prefs"]["adplayed"]["value"], 3);
    EXPECT_EQ(first.dump["prefs"]["GraphicIndex"]["value"], 2);

    // Launch 2: the same store, no input.
    auto second = runGame(
        {"--headless", "--scene", menuScene(), "--frames", "3", "--prefs", store, "--debug-logs"});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string log2 = second.out + second.err;
    // With no input this time, 10 and 22.5 in place of 35 and 45 can only come from the store.
    for (const char* line :
         {"Awake: mainVol = 10, sfxVol = 22.5", "Already Played", "Loading Graphics"})
        EXPECT_TRUE(hasLine(log2, line)) << line << "\n" << log2;
    // Exact comparison works because 10 and 22.5 have exact binary forms. The widgets, the quality
    // in force and the stored prefs are checked separately, as one could be restored without the
    // others.
    EXPECT_EQ(fieldValue(second.dump, "Settings/MainVolume", "Slider"), 10.0f);
    EXPECT_EQ(fieldValue(second.dump, "Settings/EffectsVolume", "Slider"), 22.5f);
    EXPECT_EQ(fieldValue(second.dump, "Settings/GraphicsQuality", "Dropdown"), 2.0f);
    EXPECT_EQ(second.dump["quality"]["level"], 2);
    EXPECT_EQ(second.dump["quality"]["name"], "High");
    EXPECT_EQ(second.dump["prefs"]["mainVol"]["value"], 10.0);
    EXPECT_EQ(second.dump["prefs"]["sfxVol"]["value"], 22.5);
    // A failed EXPECT still gets here; a failed ASSERT returns earlier and leaves the directory
    // behind.
    std::filesystem::remove_all(dir);
}

}  // namespace
