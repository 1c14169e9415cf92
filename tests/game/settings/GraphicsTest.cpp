// Graphics quality: the in-game handler with its three effect objects and its dropdown, and
// the main menu's dropdown control with the loader that applies the choice at launch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/settings/GraphicControl.h"
#include "game/settings/GraphicsHandler.h"
#include "game/settings/GraphicsSettings.h"
#include "game/settings/dataLoader.h"
#include "platform/Prefs.h"
#include "platform/Quality.h"
#include "platform/UI.h"
#include "runtime/prefs/PrefsStore.h"
#include "support/GameLog.h"

using game::GraphicsHandler;
using platform::Prefs;
using platform::Quality;
using testing_support::TestWorld;

namespace {

// The text is joined from pieces so that the handler's reference to the high effect can be left
// out. The object "high" itself is in the scene either way; without the reference the handler just
// cannot reach it.
std::string gameScene(bool withHighEffect = true) {
    return std::string(R"({"version": 1, "name": "Game", "objects": [
  {"id": "low", "name": "LowFx"}, {"id": "medium", "name": "MediumFx"},
  {"id": "high", "name": "HighFx"},
  {"id": "gfx", "name": "Graphics", "components": [{"type": "GraphicsHandler", "fields": {
    "lowPostProcessingEffect": {"ref": "low"}, "mediumPostProcessingEffect": {"ref": "medium"})") +
           (withHighEffect ? R"(, "highPostProcessingEffect": {"ref": "high"})" : "") +
           R"(}}]},
  {"id": "dd", "name": "QualityDropdown", "components": [{"type": "Dropdown", "fields": {
    "options": ["Low", "Medium", "High"], "value": 1}},
    {"type": "GraphicsSettings", "fields": {
      "graphicsDropdown": {"ref": "dd", "component": "Dropdown"}}}]}
]})";
}

// The menu's control comes before its loader, so the dropdown is filled when the loader
// selects the stored index.
const char* kMenuScene = R"({"version": 1, "name": "Menu", "objects": [
  {"id": "dd", "name": "GraphicsDropdown", "components": [{"type": "Dropdown"}]},
  {"id": "gc", "name": "GraphicControl", "components": [{"type": "GraphicControl", "fields": {
    "dropdown": {"ref": "dd", "component": "Dropdown"}}}]},
  {"id": "ls", "name": "LoadingSys", "components": [{"type": "dataLoader"}]}
]})";

// The world is held in an optional so that a test can destroy it and build another, which stands
// for the next launch. Prefs and Quality are used through static calls and outlive the world, so
// they carry over until a test or the fixture resets them.
struct Graphics : ::testing::Test {
    game_log::GateReset gate;
    std::optional<TestWorld> w;

    void SetUp() override {
        // Both are reset before the world exists, so no component can see values left by an
        // earlier test.
        Prefs::deleteAll();
        Quality::setLevel(2);
        w.emplace();
    }
    void TearDown() override {
        // The world goes first, so that anything its components might store while being destroyed
        // is wiped by the line after.
        w.reset();
        Prefs::deleteAll();
    }
    bool active(const char* id) { return w->byId(id)->activeSelf(); }
    // Log lines of the graphics components, without their stamps.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        // These are substring tests, so "Graphic" picks up the lines of both GraphicsHandler and
        // GraphicsSettings, in log order. Tests compare the result as a whole list, so an
        // additional matching line fails them too.
        for (const std::string& m : game_log::messages(*w))
            if (m.find("Graphic") != std::string::npos || m.find("Loading") != std::string::npos ||
                m.find("Already") != std::string::npos)
                out.push_back(m);
        return out;
    }
    // Both scenes give their dropdown the id "dd", so this works for the game and the menu alike.
    platform::Dropdown* dropdown() { return w->byId("dd")->getComponent<platform::Dropdown>(); }
};

}  // namespace

TEST_F(Graphics, EngineListsThreeNamedLevelsAndClampsTheCurrentOne) {
    EXPECT_EQ(Quality::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(Quality::levelCount(), 3);
    // Going below the range first moves the level to 0, so the 2 read at the end comes from
    // clamping 9 and not from SetUp.
    Quality::setLevel(-4);
    EXPECT_EQ(Quality::level(), 0);
    Quality::setLevel(9);
    EXPECT_EQ(Quality::level(), 2);
}

TEST_F(Graphics, HandlerFirstFrameAppliesTheStoredQuality) {
    struct Case {
        std::optional<int> stored;
        int level;          // engine level afterwards
        const char* shown;  // the one effect object shown, or nullptr
        int storedAfter;
    };
    const Case cases[] = {
        {{}, 1, "medium", 1},  // first run: medium, and stored
        {0, 0, "low", 0},
        {2, 2, "high", 2},
        {7, 2, nullptr, 7},  // no such quality: nearest level, no effect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // The store outlives each round, so it is emptied to keep one case's value from reaching
        // the next.
        Prefs::deleteAll();
        if (c.stored) Prefs::setInt("GraphicsQuality", *c.stored);
        ASSERT_EQ(w->load(gameScene()), "");
        w->frame();
        // The same world is loaded again in every round, so this also checks that Instance names
        // the handler of the scene just loaded and not an earlier one.
        EXPECT_EQ(GraphicsHandler::Instance.get(), w->byId("gfx")->getComponent<GraphicsHandler>());
        EXPECT_EQ(Quality::level(), c.level);
        // For a stored 7 no effect is named, so all three must be hidden. The null test comes
        // first because a std::string must not be built from a null pointer.
        for (const char* id : {"low", "medium", "high"})
            EXPECT_EQ(active(id), c.shown && std::string(c.shown) == id) << id;
        // The fallback -1 tells an absent key from a stored 0, so the first run has to have really
        // written its 1.
        EXPECT_EQ(Prefs::getInt("GraphicsQuality", -1), c.storedAfter);
        // The store and the dropdown may differ: a stored 7 stays 7 while the dropdown shows 2,
        // its last option.
        EXPECT_EQ(dropdown()->value(), std::clamp(c.storedAfter, 0, 2))
            << "the settings dropdown shows the stored quality";
    }
}

// The comparison is exact and ordered: the handler reads and applies before the settings component
// sets the dropdown. The first-run value is stored without a "Saving to KeepStore" line, which
// belongs to a choice made by the user.
TEST_F(Graphics, FirstRunLogsReadAndApply) {
    ASSERT_EQ(w->load(gameScene()), "");
    w->frame();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "INFO [GraphicsHandler] Start - Read from KeepStore: 1 (Key: "
                           "GraphicsQuality)",
                           "INFO [GraphicsHandler] Applying quality: 1 (without saving)",
                           "INFO [GraphicsHandler] Medium effect activated",
                           "INFO [GraphicsSettings] Setting dropdown to saved quality: 1",
                       }));
}

TEST_F(Graphics, ChoosingHighInTheDropdownAppliesSavesAndReadsBack) {
    ASSERT_EQ(w->load(gameScene()), "");
    w->frame();
    // Remembers how many lines startup produced, so that only those caused by the choice are
    // compared.
    const std::size_t before = lines().size();
    // No frame runs after this call, so the whole chain from dropdown to handler to store has to
    // finish inside setValue.
    dropdown()->setValue(2);
    const std::vector<std::string> all = lines();
    const std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(after, (std::vector<std::string>{
                         "INFO [GraphicsSettings] Dropdown changed to: 2",
                         "INFO [GraphicsHandler] Setting quality to: 2 (user changed)",
                         "INFO [GraphicsHandler] Applying quality: 2 (without saving)",
                         "INFO [GraphicsHandler] High effect activated",
                         "INFO [GraphicsHandler] Saving to KeepStore with key 'GraphicsQuality': 2",
                         "INFO [GraphicsHandler] Verified save - read back: 2",
                     }));
    EXPECT_EQ(Quality::level(), 2);
    EXPECT_TRUE(active("high"));
    EXPECT_FALSE(active("medium"));
    EXPECT_FALSE(runtime::PrefsStore::active().hasUnsavedChanges()) << "the choice is flushed";
}

TEST_F(Graphics, MissingEffectIsReportedAndLeavesTheLevelAlone) {
    // The stored 0 differs from the 2 requested below, so a change to the level or the store would
    // show.
    Prefs::setInt("GraphicsQuality", 0);
    ASSERT_EQ(w->load(gameScene(/*withHighEffect=*/false)), "");
    w->frame();
    auto* h = GraphicsHandler::Instance.get();
    h->ApplyGraphicsQuality(2);
    EXPECT_TRUE(w->logged("WARNING [GraphicsHandler] High effect reference is null!"));
    EXPECT_EQ(Quality::level(), 0);
    EXPECT_EQ(Prefs::getInt("GraphicsQuality"), 0);
    // The low effect was shown by the first frame, so finding it hidden means the handler hides
    // the effects even when the requested one is absent. "high" is not checked, because the
    // handler holds no reference to it.
    for (const char* id : {"low", "medium"}) EXPECT_FALSE(active(id)) << id;
}

TEST_F(Graphics, MenuLoaderAppliesTheChoiceAtLaunch) {
    struct Case {
        const char* name;
        std::optional<int> adplayed, graphicIndex;
        int level, dropdownValue;
        bool alreadyPlayedLine;
    };
    // An absent "adplayed" means a first launch, which gives medium whatever index is stored.
    // Later launches use the index, and an absent one reads as 0. An index of 9 has two outcomes:
    // the engine clamps it to 2, while the dropdown ends at 0.
    const Case cases[] = {
        {"first launch", {}, {}, 1, 1, false},
        {"first launch ignores a stored index", {}, 2, 1, 1, false},
        {"later launch, never chosen", 3, {}, 0, 0, true},
        {"later launch, high chosen", 3, 2, 2, 2, true},
        {"any non-zero mark counts", 1, 2, 2, 2, true},
        {"index past the options still reaches the engine", 3, 9, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the world before emptying the store means the previous round's components are
        // gone when this round's values are written.
        w.emplace();
        Prefs::deleteAll();
        if (c.adplayed) Prefs::setInt("adplayed", *c.adplayed);
        if (c.graphicIndex) Prefs::setInt("GraphicIndex", *c.graphicIndex);
        // Starts at 2, so the rows that expect 0 or 1 show that the loader changed the level.
        Quality::setLevel(2);
        ASSERT_EQ(w->load(kMenuScene), "");
        w->frame();
        // The menu scene gives its dropdown no options, so these must have been filled in from the
        // engine's names.
        EXPECT_EQ(dropdown()->options(), Quality::names());
        EXPECT_EQ(Quality::level(), c.level);
        EXPECT_EQ(dropdown()->value(), c.dropdownValue);
        // A first launch writes the mark 3, while an existing mark is kept: the row that starts
        // with 1 still reads 1.
        EXPECT_EQ(Prefs::getInt("adplayed"), c.adplayed.value_or(3));
        EXPECT_EQ(w->logged("INFO Already Played"), c.alreadyPlayedLine);
        EXPECT_TRUE(w->logged("INFO Loading Graphics"));
        auto* loader = w->byId("ls")->getComponent<game::dataLoader>();
        // The field keeps what was read at launch, so after a first launch it is 0 although the
        // store already holds 3.
        EXPECT_EQ(loader->alreadyPlayed, c.adplayed.value_or(0));
    }
}

TEST_F(Graphics, MenuChoiceIsStoredAndAppliedAtTheNextLaunch) {
    Prefs::setInt("adplayed", 3);
    ASSERT_EQ(w->load(kMenuScene), "");
    w->frame();
    // With the mark set but no index stored, the level starts at 0, so the choice of 2 below is a
    // visible change.
    EXPECT_EQ(Quality::level(), 0);
    dropdown()->setValue(2);  // the third entry
    EXPECT_EQ(Quality::level(), 2);
    EXPECT_EQ(Prefs::getInt("GraphicIndex"), 2);
    EXPECT_EQ(w->byId("ls")->getComponent<game::dataLoader>()->GraphicIndex, 2);

    // Only the world is rebuilt and the store is left as it is. The level is put back to 0 next,
    // so the 2 found afterwards must come from the stored index.
    w.emplace();  // the next launch, on the same store
    Quality::setLevel(0);
    ASSERT_EQ(w->load(kMenuScene), "");
    w->frame();
    EXPECT_EQ(Quality::level(), 2);
    EXPECT_EQ(dropdown()->value(), 2);
}
