// The language in the game scene: a stored "Myanmar" shows the Myanmar hint in the first
// tutorial volume, and choosing a language on the pause screen changes the hint on screen in
// the very frame of the choice.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "SandboxSupport.h"

using sandbox::GameRun;
using sandbox::playGameScene;
using testing_support::testFile;

namespace {

std::string tableText(const std::string& key, const std::string& locale) {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/localization/Game_Text.json");
    return nlohmann::json::parse(in)["entries"][key][locale].get<std::string>();
}

std::string hintIn(const nlohmann::json& state) {
    for (const auto& o : state["objects"])
        if (o["path"] == "HUD/TutorialHint/HintText") {
            if (!o["active"].get<bool>()) return "(hidden)";
            for (const auto& c : o["components"])
                if (c["type"] == "Text") return c["fields"]["text"].get<std::string>();
        }
    return "(none)";
}

TEST(GameLanguage, AStoredMyanmarShowsTheMyanmarHint) {
    for (const char* stored : {"English", "Myanmar"}) {
        SCOPED_TRACE(stored);
        const auto r = playGameScene(
            GameRun{.script = testFile("e2e/language/walk_into_hint.json"),
                    .frames = 80,
                    .dump = {"--dump-at", "70"},
                    .extra = {"--pref", std::string("SelectedLanguage=string:") + stored}});
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.states.size(), 2u);
        const std::string locale = std::string(stored) == "Myanmar" ? "my-MM" : "en";
        EXPECT_EQ(hintIn(r.states[0]), tableText("tuto_move", locale));
    }
}

TEST(GameLanguage, ChoosingOnThePauseScreenChangesTheHintInThatFrame) {
    const auto r = playGameScene(GameRun{.script = testFile("e2e/language/switch_while_hint.json"),
                                         .frames = 90,
                                         .dump = {"--dump-at", "80,81"},
                                         .extra = {"--pref", "SelectedLanguage=string:English"}});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // The dump at 81 is the state at the end of frame 80, the frame of the choice.
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(hintIn(r.states[0]), tableText("tuto_move", "en"));
    EXPECT_EQ(hintIn(r.states[1]), tableText("tuto_move", "my-MM"));
    EXPECT_EQ(r.states[1]["prefs"]["SelectedLanguage"]["value"], "Myanmar") << r.states[1]["prefs"];
    EXPECT_NE((r.run.out + r.run.err).find("Language changed to: Unknown (my-MM)"),
              std::string::npos);
}

}  // namespace
