// The language choice and the tutorial hints: the stored language against the locales, the
// dropdown's handler, the hand-over of a later scene's dropdown, and the hint look-ups with
// their fallbacks, following a change of language while a hint is up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/settings/LanguageManager.h"
#include "game/settings/tutoPopup.h"
#include "platform/Localization.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "runtime/localization/StringTables.h"
#include "support/GameLog.h"

using platform::Localization;
using platform::Prefs;
using testing_support::TestWorld;

namespace {

// Two locales, matching the two choices the dropdown offers. The code, such as my-MM, is what
// selects a locale; the preference stores the dropdown's word for it instead, such as Myanmar.
const char* kLocales =
    R"({"version": 1, "startup": "en", "locales": [{"code": "en", "name": "English"},
        {"code": "my-MM", "name": "Myanmar"}]})";
// Leaves my-MM out, so that picking Myanmar in the dropdown asks for a locale that is not
// installed.
const char* kEnglishOnly =
    R"({"version": 1, "startup": "en", "locales": [{"code": "en", "name": "English"}]})";
// Holds the single key tuto_jump; the hint tests rely on tuto_none being absent here.
const char* kTable = R"({"version": 1, "table": "Game_Text", "entries": {
    "tuto_jump": {"en": "Press W to jump.", "my-MM": "ခုန်ရန် W ကို နှိပ်ပါ။"}}})";
const char* kEnglishTable = R"({"version": 1, "table": "Game_Text", "entries": {
    "tuto_jump": {"en": "Press W to jump."}}})";

// The ASSERT macros return from the function they stand in, which is why this returns void. A
// failure here is reported but does not stop the calling test.
void installTables(const char* locales) {
    runtime::localization::StringTables t;
    ASSERT_EQ(t.loadLocales(locales, "locales.json"), "");
    // This compares addresses, not text. The English table is chosen only when the caller passes
    // kEnglishOnly itself; an equal string held elsewhere would get kTable.
    ASSERT_EQ(t.loadTable(locales == kEnglishOnly ? kEnglishTable : kTable, "Game_Text.json"), "");
    runtime::localization::install(std::move(t));
    // The selection is static and outlives a world, so it is put back to English. Otherwise a test
    // that ended in my-MM would decide where the next one starts.
    Localization::setSelectedLocale("en");
}

// The dropdown is declared without options, so the English and Myanmar entries the tests read are
// filled in at run time. The hint's text sits on an inactive child, which is why hintShown() is
// false until a hint appears.
const char* kScene = R"({"version": 1, "name": "Menu", "objects": [
  {"id": "dd", "name": "Language", "components": [{"type": "Dropdown"}]},
  {"id": "lm", "name": "LanguageManager", "components": [{"type": "LanguageManager",
    "fields": {"languageDropdown": {"ref": "dd", "component": "Dropdown"}}}]},
  {"id": "hint", "name": "Hint", "components": [{"type": "Image"}, {"type": "Animator",
    "fields": {"controller": "animators/death_overlay.json"}}, {"type": "tutoPopup",
    "fields": {"img": {"ref": "hint", "component": "Image"},
               "anim": {"ref": "hint", "component": "Animator"},
               "tutoTextMain": {"ref": "hintText", "component": "Text"}}}],
   "children": [{"id": "hintText", "name": "HintText", "active": false,
                 "components": [{"type": "Text"}]}]}
]})";

// The world is optional so that one test can drop it and build another for its next case.
// Preferences and the selected locale are static, so they are reset separately.
struct Language : ::testing::Test {
    game_log::GateReset gate;
    std::optional<TestWorld> w;

    // Clears the preferences and installs the tables before the scene loads, because the manager
    // works from both. It runs no frame; the tests do that themselves before they look at results.
    void start(const char* locales = kLocales) {
        Prefs::deleteAll();
        installTables(locales);
        w.emplace();
        ASSERT_EQ(w->load(kScene), "");
    }
    // The world goes first, so that a preference written while the scene is torn down is wiped as
    // well.
    void TearDown() override {
        w.reset();
        Prefs::deleteAll();
    }
    // There is no null check: the id must belong to the scene now loaded. After a later scene has
    // replaced the menu, its own id has to be passed, as with "pause".
    platform::Dropdown* dropdown(const char* id = "dd") {
        return w->byId(id)->getComponent<platform::Dropdown>();
    }
    std::string selected() { return Localization::selectedLocale()->code; }
    std::string hint() { return w->byId("hintText")->getComponent<platform::Text>()->text; }
    bool hintShown() { return w->byId("hintText")->activeSelf(); }
    game::tutoPopup& popup() { return *game::tutoPopup::inst; }
    // Matches by substring and keeps the log order. The severity stays in the returned text, so
    // expected lines begin with INFO or WARNING.
    std::vector<std::string> lines(const char* fragment) {
        std::vector<std::string> out;
        for (const std::string& m : game_log::messages(*w))
            if (m.find(fragment) != std::string::npos) out.push_back(m);
        return out;
    }
};

}  // namespace

// Each case is a separate launch with its own preferences, tables and world, so neither the log
// nor the selection carries over from the case before.
TEST_F(Language, TheStoredLanguagePicksTheLocaleAndTheDropdownShowsIt) {
    struct Case {
        const char* stored;  // nullptr: a first launch
        const char* locale;
        int shown;
        std::vector<std::string> log;
    };
    // An unknown stored name such as French matches no language: no change is logged, and the
    // locale stays at the "en" that installTables() selected. English logs once because the
    // dropdown already stands at 0; for Myanmar it moves from 0 to 1.
    const Case cases[] = {
        {nullptr, "en", 0, {"INFO Language changed to: English (en)"}},
        {"English", "en", 0, {"INFO Language changed to: English (en)"}},
        // The dropdown's change to Myanmar runs the handler as well, which applies it too.
        {"Myanmar",
         "my-MM",
         1,
         {"INFO Language changed to: Unknown (my-MM)",
          "INFO Language changed to: Unknown (my-MM)"}},
        {"French", "en", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        Prefs::deleteAll();
        installTables(kLocales);
        // Stored before the world exists, so the locale and the dropdown's value can only come
        // from start-up reading this key.
        if (c.stored) Prefs::setString("SelectedLanguage", c.stored);
        w.emplace();
        ASSERT_EQ(w->load(kScene), "");
        w->frame();
        EXPECT_EQ(selected(), c.locale);
        EXPECT_EQ(dropdown()->value(), c.shown);
        EXPECT_EQ(dropdown()->options(), (std::vector<std::string>{"English", "Myanmar"}));
        EXPECT_EQ(lines("Language changed"), c.log);
        // Loading the saved choice writes nothing back.
        EXPECT_EQ(Prefs::getString("SelectedLanguage", "(none)"), c.stored ? c.stored : "(none)");
        w.reset();
    }
}

// No frame runs between setValue() and the checks, so the handler must switch and store within the
// call. Index 1 gives the locale my-MM but stores the word Myanmar, the same word a later launch
// reads back.
TEST_F(Language, ChoosingInTheDropdownSwitchesAndStoresTheLanguage) {
    start();
    w->frame();
    dropdown()->setValue(1);
    EXPECT_EQ(selected(), "my-MM");
    EXPECT_EQ(Prefs::getString("SelectedLanguage"), "Myanmar");
    dropdown()->setValue(0);
    EXPECT_EQ(selected(), "en");
    EXPECT_EQ(Prefs::getString("SelectedLanguage"), "English");
}

// The dropdown offers Myanmar even though only "en" is installed. Choosing it must leave the
// selected locale alone and log one warning that names the missing code and lists the codes
// present.
TEST_F(Language, AMissingLocaleIsAWarningListingTheLocalesThere) {
    start(kEnglishOnly);
    w->frame();
    dropdown()->setValue(1);
    EXPECT_EQ(selected(), "en");
    EXPECT_EQ(lines("not found in available"),
              (std::vector<std::string>{"WARNING Locale 'my-MM' for Unknown not found in available "
                                        "locales. Available locales: en"}));
}

TEST_F(Language, ALaterScenesManagerHandsItsDropdownToTheLiveOne) {
    start();
    w->frame();
    // Kept from before the second load, so that the later comparison proves the same manager
    // object survived rather than an equal one being made.
    game::LanguageManager* first = game::LanguageManager::instance.get();
    dropdown()->setValue(1);
    // The game scene brings the pause screen's dropdown and a manager of its own, which goes
    // at once: the first one lives on across the load.
    ASSERT_EQ(w->load(R"({"version": 1, "name": "Game", "objects": [
      {"id": "pause", "name": "PauseLanguage", "components": [{"type": "Dropdown"}]},
      {"id": "lm2", "name": "LanguageManager", "components": [{"type": "LanguageManager",
        "fields": {"languageDropdown": {"ref": "pause", "component": "Dropdown"}}}]}]})"),
              "");
    EXPECT_EQ(game::LanguageManager::instance.get(), first);
    // The new dropdown is read only after a frame, which gives the surviving manager the chance to
    // fill it and set its value.
    w->frame();
    // It shows the language in use, and choosing in it switches for the whole game.
    platform::Dropdown* pause = dropdown("pause");
    EXPECT_EQ(pause->options(), (std::vector<std::string>{"English", "Myanmar"}));
    // The dropdown shows 1 because Myanmar was chosen in the menu. Bringing it to that value must
    // not log another change, as the total of three below leaves no room for one.
    EXPECT_EQ(pause->value(), 1);
    pause->setValue(0);
    EXPECT_EQ(selected(), "en");
    EXPECT_EQ(Prefs::getString("SelectedLanguage"), "English");
    // The first launch's English, the choice of Myanmar, and English again from the pause.
    EXPECT_EQ(lines("Language changed").size(), 3u);
}

TEST_F(Language, HintsComeFromTheTableOrTheirFallback) {
    struct Case {
        const char* key;
        const char* fallback;
        const char* shown;
        const char* warning;  // "" for none
    };
    // The table's text wins over the fallback, so "Jump!" is never shown. A missing key shows its
    // fallback, or the key itself when there is none, and an empty key has a warning of its own.
    const Case cases[] = {
        {"tuto_jump", "Jump!", "Press W to jump.", ""},
        {"tuto_none", "Use the lever.", "Use the lever.",
         "WARNING tutoPopup: Localization key 'tuto_none' not found in table 'Game_Text'. Using "
         "fallback: 'Use the lever.'"},
        {"tuto_none", "", "tuto_none",
         "WARNING tutoPopup: Localization key 'tuto_none' not found in table 'Game_Text'. Using "
         "fallback: 'tuto_none'"},
        {"", "Walk on.", "Walk on.", "WARNING tutoPopup: Localization key is empty!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.fallback);
        start();
        // Opened after the load, so it covers the first frame and the look-up but not the scene's
        // start-up.
        game::DebugManager::EnableDebugLogs(true);
        w->frame();
        popup().ShowLocalizedText(c.key, c.fallback, 2);
        EXPECT_EQ(hint(), c.shown);
        EXPECT_TRUE(hintShown());
        // The whole list is compared, so a hint that is found must produce no tutoPopup line at
        // all, and a failed look-up exactly one.
        EXPECT_EQ(lines("tutoPopup"),
                  *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        popup().hideText(0);
        EXPECT_FALSE(hintShown());
        // A new world per case also means a new log, so one case's warning is not counted in the
        // next.
        w.reset();
    }
}

TEST_F(Language, AHintOnScreenFollowsTheLanguageAtOnce) {
    start();
    w->frame();
    popup().ShowLocalizedText("tuto_jump", "", 0);
    EXPECT_EQ(hint(), "Press W to jump.");
    // One call carries the change from the dropdown through the locale to the popup, which looks
    // up the key of the hint on screen again. No frame is needed in between.
    dropdown()->setValue(1);
    EXPECT_EQ(hint(), "ခုန်ရန် W ကို နှိပ်ပါ။");
    // A hidden hint stays as it was; a plain text is not looked up again.
    popup().showText("Plain words", 0);
    // Showing plain text replaces the looked-up hint, so switching back to English must not bring
    // "Press W to jump." back over it.
    dropdown()->setValue(0);
    EXPECT_EQ(hint(), "Plain words");
}
