/*
 * Checks text lookup by table, key and selected locale, the messages for malformed locale and
 * table files, and the loading of a whole directory. StringTables objects are filled locales first
 * and tables second, then installed as the process-wide tables that Localization reads. Because
 * those tables and the selected locale are shared state, tests that look texts up install or load
 * what they need and select a locale first. The loaders return an empty string on success and
 * otherwise a message with file, JSON pointer and expectation. The last test covers the names of
 * the system languages.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Localization.h"
#include "runtime/localization/StringTables.h"

namespace {

using platform::Localization;
using runtime::localization::StringTables;

// File order gives the locale indexes: en is 0, my-MM is 1 and fr is 2. French has no text in the
// table below, so every lookup in it must fall back.
const char* kLocales = R"({"version":1,"startup":"en","locales":[
    {"code":"en","name":"English"},{"code":"my-MM","name":"Myanmar"},{"code":"fr","name":"French"}]})";
// Each key stands for one case: a text in both languages, in only one of them, and one that is
// present but empty.
const char* kTable = R"({"version":1,"table":"T","entries":{
    "both":{"en":"Hello","my-MM":"Mingalaba"},
    "onlyEn":{"en":"Only English"},
    "onlyMy":{"my-MM":"Only Myanmar"},
    "emptyMy":{"en":"English kept","my-MM":""}}})";

// The locales must go in first, since a table may only use codes that are already listed. The
// checks are non-fatal because the function returns a value, which GoogleTest's fatal assertions
// don't allow.
StringTables makeTables() {
    StringTables t;
    EXPECT_EQ(t.loadLocales(kLocales, "locales.json"), "");
    EXPECT_EQ(t.loadTable(kTable, "T.json"), "");
    return t;
}

class LocalizationTest : public ::testing::Test {
  protected:
    // Installs fresh tables and selects English before each test, so a locale chosen by an earlier
    // test doesn't carry over.
    void SetUp() override {
        runtime::localization::install(makeTables());
        ASSERT_TRUE(Localization::setSelectedLocale("en"));
    }
};

// The order is the selected locale, then English, then an empty string. There is no error for an
// unknown table or key.
TEST_F(LocalizationTest, LookUpFallsBackToEnglishThenEmpty) {
    struct Case {
        const char* locale;
        const char* table;
        const char* key;
        const char* expected;
    };
    // In the emptyMy row an empty text counts as absent and English is used. In the onlyMy rows
    // the fallback goes one way: English never borrows the Myanmar text.
    const Case cases[] = {
        {"en", "T", "both", "Hello"},
        {"my-MM", "T", "both", "Mingalaba"},
        {"my-MM", "T", "onlyEn", "Only English"},
        {"my-MM", "T", "emptyMy", "English kept"},
        {"fr", "T", "both", "Hello"},
        {"en", "T", "onlyMy", ""},  // no English to fall back to
        {"my-MM", "T", "onlyMy", "Only Myanmar"},
        {"my-MM", "T", "missing", ""},
        {"my-MM", "Other", "both", ""},
        {"en", "T", "", ""},
    };
    for (const Case& c : cases) {
        // Stops at once if the locale can't be selected, as the lookup would then be tested
        // against the wrong one.
        ASSERT_TRUE(Localization::setSelectedLocale(c.locale)) << c.locale;
        EXPECT_EQ(Localization::getString(c.table, c.key), c.expected)
            << c.locale << " " << c.table << "/" << c.key;
    }
}

TEST_F(LocalizationTest, SelectingRaisesTheChangedEventOnlyOnAChange) {
    std::vector<std::string> seen;
    // The listener refers to a local vector while the event outlives the test, so it has to be
    // removed by this id before the function ends.
    const auto id = Localization::selectedLocaleChanged().add(
        [&](const platform::Locale& l) { seen.push_back(l.code); });
    EXPECT_TRUE(Localization::setSelectedLocale("my-MM"));
    // Selecting the current locale again succeeds but must not notify, which is why my-MM appears
    // only once in the list below.
    EXPECT_TRUE(Localization::setSelectedLocale("my-MM"));
    EXPECT_FALSE(Localization::setSelectedLocale("de"));  // not available: no change
    EXPECT_FALSE(Localization::setSelectedLocale(""));
    ASSERT_NE(Localization::selectedLocale(), nullptr);
    // Both refused selections leave the earlier choice in place.
    EXPECT_EQ(Localization::selectedLocale()->code, "my-MM");
    EXPECT_TRUE(Localization::setSelectedLocale("en"));
    Localization::selectedLocaleChanged().remove(id);
    EXPECT_EQ(seen, (std::vector<std::string>{"my-MM", "en"}));
}

TEST_F(LocalizationTest, AvailableLocalesKeepFileOrderWithCodesAndNames) {
    const auto& l = Localization::availableLocales();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].code, "en");
    EXPECT_EQ(l[1].code, "my-MM");
    EXPECT_EQ(l[1].name, "Myanmar");
    EXPECT_EQ(l[2].code, "fr");
}

// Runs each malformed document against tables that are already loaded, to check the message and
// also that nothing was changed.
TEST(StringTablesLoader, ReportsWhereAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* expected;  // the error, after "T.json: "
    };
    // The row with table "T" is well formed but clashes with the table makeTables has loaded. In
    // the "a/b" row the pointer reads a~1b, because a JSON pointer writes a slash inside a key as
    // ~1.
    const Case tableCases[] = {
        {"{", "/: valid JSON"},
        {"[]", "/: an object"},
        {R"({"version":1e99999})", "/: valid JSON"},  // out of range for any number type
        {R"({"table":"X","entries":{}})", "/version: the format version, a whole number"},
        {R"({"version":2,"table":"X","entries":{}})",
         "/version: version 1 or older (a newer format than this build reads)"},
        {R"({"version":1,"entries":{}})", "/table: a non-empty table name"},
        {R"({"version":1,"table":"T","entries":{}})", "/table: a table name not loaded before"},
        {R"({"version":1,"table":"X","entries":[]})", "/entries: an object of entries"},
        {R"({"version":1,"table":"X","entries":{"k":"text"}})", "/entries/k: an object of texts"},
        {R"({"version":1,"table":"X","entries":{"a/b":{"de":"x"}}})",
         "/entries/a~1b/de: a listed locale code"},
        {R"({"version":1,"table":"X","entries":{"k":{"en":3}}})", "/entries/k/en: a text"},
    };
    for (const Case& c : tableCases) {
        StringTables t = makeTables();
        const std::string e = t.loadTable(c.json, "T.json");
        // Only the beginning is compared, so the parser's own detail may follow, as after "valid
        // JSON".
        EXPECT_EQ(e.rfind(std::string("T.json: ") + c.expected, 0), 0u) << c.json << " -> " << e;
        // A failed file leaves what was loaded untouched.
        EXPECT_EQ(t.get("T", "both", 0), "Hello");
        // Several rows name their table X, so a partly read file would show up here.
        EXPECT_FALSE(t.hasTable("X"));
    }

    // The repeated code is reported at index 1, the second use, and not at the first. The label
    // T.json is reused so that the prefix check is the same as above.
    const Case localeCases[] = {
        {R"({"version":1})", "/locales: a non-empty list"},
        {R"({"version":1,"locales":[]})", "/locales: a non-empty list"},
        {R"({"version":1,"locales":[{"name":"E"}]})", "/locales/0/code: a non-empty text"},
        {R"({"version":1,"locales":[{"code":"en"}]})", "/locales/0/name: a text"},
        {R"({"version":1,"locales":[{"code":"en","name":"E"},{"code":"en","name":"F"}]})",
         "/locales/1/code: a code not listed before"},
        {R"({"version":1,"startup":"de","locales":[{"code":"en","name":"E"}]})",
         "/startup: one of the listed locale codes"},
    };
    for (const Case& c : localeCases) {
        StringTables t = makeTables();
        const std::string e = t.loadLocales(c.json, "T.json");
        EXPECT_EQ(e.rfind(std::string("T.json: ") + c.expected, 0), 0u) << c.json << " -> " << e;
        // The three locales from makeTables are still there; a rejected list doesn't replace them.
        EXPECT_EQ(t.locales().size(), 3u);
    }

    StringTables none;
    EXPECT_NE(none.loadTable(kTable, "T.json"), "");  // no locales yet
}

// The shipped table: every key the English text has must read in Myanmar too, and in Myanmar
// script rather than falling back.
TEST(ShippedStringTables, GameTextHasEveryKeyInBothLocales) {
    // Replaces the installed tables with those from the assets directory. The macro has to expand
    // to a string literal, since the subdirectory is pasted onto it.
    ASSERT_EQ(runtime::localization::loadDirectory(SIDELANE_ASSETS_DIR "/localization"), "");
    const auto& t = runtime::localization::current();
    const int en = t.localeIndex("en");
    const int my = t.localeIndex("my-MM");
    // A negative index means the locale isn't listed; going on would use it in the lookups below.
    ASSERT_GE(en, 0);
    ASSERT_GE(my, 0);
    ASSERT_TRUE(t.hasTable("Game_Text"));
    ASSERT_TRUE(Localization::setSelectedLocale("my-MM"));
    // Add a new key here to have it checked.
    for (const char* key : {"tuto_move", "tuto_jump", "tuto_climb", "tuto_crouch", "tuto_push_pull",
                            "tuto_interact", "tuto_weapon_swap", "tuto_fire", "tuto_pause"}) {
        // Reads English by index whatever locale is selected, while the next lookup goes through
        // the selection and its fallback.
        const std::string english = t.get("Game_Text", key, en);
        const std::string myanmar = Localization::getString("Game_Text", key);
        // An empty English text would make the comparison below pass without proving anything.
        EXPECT_FALSE(english.empty()) << key;
        // A missing translation comes back as the English text, so equal strings reveal the
        // fallback.
        EXPECT_NE(myanmar, english) << key;
        // Myanmar script lives at U+1000..U+109F: UTF-8 lead bytes E1 80..E1 82.
        EXPECT_NE(myanmar.find("\xE1\x80"), std::string::npos) << key;
    }
}

// Loading a directory is all or nothing: one bad file leaves the installed tables as they were,
// even if other files in it are good.
TEST(ShippedStringTables, ABrokenFileKeepsThePreviousTables) {
    namespace fs = std::filesystem;
    runtime::localization::install(makeTables());
    ASSERT_TRUE(Localization::setSelectedLocale("my-MM"));
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("sl_loc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the directory is loaded.
    std::ofstream(dir / "locales.json") << kLocales;
    std::ofstream(dir / "a.json") << R"({"version":1,"table":"A","entries":{}})";
    // The code xx isn't in the locale list, which makes this the one bad file.
    std::ofstream(dir / "b.json") << R"({"version":1,"table":"B","entries":{"k":{"xx":"y"}}})";
    const std::string e = runtime::localization::loadDirectory(dir.string());
    // Searches within the message, so whatever comes before the file name doesn't matter.
    EXPECT_NE(e.find("b.json: /entries/k/xx: a listed locale code"), std::string::npos) << e;
    EXPECT_EQ(Localization::getString("T", "both"), "Mingalaba");
    // Table A was valid on its own but must not appear, because b.json failed.
    EXPECT_FALSE(runtime::localization::current().hasTable("A"));

    // With the bad file gone, the same directory loads and A becomes available.
    fs::remove(dir / "b.json");
    EXPECT_EQ(runtime::localization::loadDirectory(dir.string()), "");
    EXPECT_TRUE(runtime::localization::current().hasTable("A"));
    // The selection survives a reload that still offers it.
    EXPECT_EQ(Localization::selectedLocale()->code, "my-MM");
    fs::remove_all(dir);

    // The directory has just been deleted, so this path can't exist; that must give a message and
    // not count as an empty success.
    EXPECT_NE(runtime::localization::loadDirectory((dir / "nowhere").string()), "");
}

}  // namespace

namespace {

// The language manager logs these names; every value must have its own.
TEST(SystemLanguage, EveryValueHasItsName) {
    using platform::SystemLanguage;
    EXPECT_STREQ(platform::systemLanguageName(SystemLanguage::English), "English");
    EXPECT_STREQ(platform::systemLanguageName(SystemLanguage::Unknown), "Unknown");
    EXPECT_STREQ(platform::systemLanguageName(SystemLanguage::Vietnamese), "Vietnamese");
    // A number outside the enumeration gets the name Unknown, so a caller can print the result for
    // it too.
    EXPECT_STREQ(platform::systemLanguageName(static_cast<SystemLanguage>(99)), "Unknown");
}

}  // namespace
