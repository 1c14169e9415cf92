// The game played through in one run: each chapter's levels one after another by keyboard,
// from the chapter's first trigger to the next chapter's (the third to the end screen and
// back to the menu), and the whole game from the main menu's New Game to the end screen's
// Main menu button. The scripts are the level scripts laid end to end (tools/chain_levels.py)
// and run here unchanged; the chapter manager's level must step through every level in lane
// order, each level's trigger firing once, with no death on the way.
#include <algorithm>
#include <chrono>
#include <utility>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
using Level = std::pair<int, int>;  // chapter index, level index

const json* component(const json& state, const std::string& type) {
    for (const json& o : state["objects"])
        for (const json& c : o["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

// The chapter manager's level in each dump, each change kept once, with the frame it was
// first seen at.
std::vector<std::pair<Level, int>> levelChanges(const std::vector<json>& states) {
    std::vector<std::pair<Level, int>> out;
    for (const json& s : states) {
        const json* m = component(s, "ChapterManager");
        if (m == nullptr) continue;
        const Level at{(*m)["fields"]["currentChapterIndex"].get<int>(),
                       (*m)["fields"]["currentLevelInChapter"].get<int>()};
        if (out.empty() || out.back().first != at) out.emplace_back(at, s["frame"].get<int>());
    }
    return out;
}

// The levels' trigger lines in the order they are logged.
std::vector<Level> triggersLogged(const std::string& log) {
    std::vector<Level> out;
    const std::string key = "INFO ChapterTrigger: Triggered chapter ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        int chapter = -1, level = -1;
        if (std::sscanf(log.c_str() + at + key.size(), "%d, level %d", &chapter, &level) == 2)
            out.emplace_back(chapter, level);
    }
    return out;
}

std::vector<Level> levels(Level from, Level to) {
    const int perChapter[] = {6, 6, 5};
    std::vector<Level> out;
    for (Level l = from;; ++l.second) {
        if (l.second == perChapter[l.first]) l = {l.first + 1, 0};
        out.push_back(l);
        if (l == to) return out;
    }
}

bool endScreenShown(const json& state) {
    const json& panel = testing_support::dumpObject(state, "Ending/EndScreen/EndPanel");
    return !panel.is_null() && panel["activeInHierarchy"].get<bool>();
}

struct Chain {
    const char* script;
    float continueAt;  // < 0: a new game
    std::vector<std::string> prefs;
    int frames;
    Level first, last;
    bool endsAtMenu;
};

TEST(Playthrough, EachChapterIsPlayedLevelByLevelIntoTheNext) {
    const Chain chains[] = {
        {"chain_chapter1.json", -1, {}, 5765, {0, 0}, {1, 0}, false},
        {"chain_chapter2.json", 155.5f, {}, 5134, {1, 0}, {2, 0}, false},
        // The weapons come in the second chapter: its saved game owns them.
        {"chain_chapter3.json", 275.5f, {"--pref", "weapon=int:1"}, 5080, {2, 0}, {2, 4}, true},
    };
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> extra = {"--seed", "7"};
        extra.insert(extra.end(), c.prefs.begin(), c.prefs.end());
        const auto r = playGameScene({.script = testing_support::testFile("e2e/levels/") + c.script,
                                      .frames = c.frames,
                                      .dump = {"--dump-every", "30"},
                                      .continueAt = c.continueAt,
                                      .extra = extra});
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_FALSE(r.states.empty());
        const std::vector<Level> expected = levels(c.first, c.last);
        std::vector<Level> seen;
        for (const auto& [level, frame] : levelChanges(r.states)) seen.push_back(level);
        EXPECT_EQ(seen, expected) << "the manager's level, every level in order";
        EXPECT_EQ(triggersLogged(r.run.err), expected);
        EXPECT_EQ(logCount(r.run, "respawn called"), 0) << "no death on the way";
        EXPECT_EQ(logCount(r.run, "Lost a life"), 0);
        EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
        if (c.endsAtMenu) {
            EXPECT_TRUE(std::any_of(r.states.begin(), r.states.end(), endScreenShown));
            EXPECT_EQ(r.states.back()["scene"]["index"], 0) << "the end screen's button";
        } else {
            const json& life = testing_support::dumpComponent(
                testing_support::dumpObject(r.states.back(), "Player"), "Life");
            EXPECT_EQ(life["fields"]["dead"], false);
        }
    }
}

// From the menu: New Game, the opening skipped, every level with its title card's hold (the
// player held three seconds at each level's trigger), the raft, the end screen and its Main
// menu button back to the menu. The run's wall clock and the deaths are printed.
TEST(Playthrough, TheWholeGameFromTheMenuToTheEndScreenAndBack) {
    const auto started = std::chrono::steady_clock::now();
    const auto r =
        playGameScene({.script = testing_support::testFile("e2e/levels/playthrough.json"),
                       .frames = 18990,
                       .dump = {"--dump-every", "60"},
                       .titleCardHold = true,
                       .scene = "0",
                       .extra = {"--seed", "7"}});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    ASSERT_FALSE(r.states.empty());

    // The menu, the opening, the game scene, and the menu again at the end.
    std::vector<int> scenes;
    for (const json& s : r.states) {
        const int index = s["scene"]["index"].get<int>();
        if (scenes.empty() || scenes.back() != index) scenes.push_back(index);
    }
    EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 0}));

    const std::vector<Level> all = levels({0, 0}, {2, 4});
    std::vector<Level> seen;
    for (const auto& [level, frame] : levelChanges(r.states)) seen.push_back(level);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(triggersLogged(r.run.err), all);
    EXPECT_EQ(logCount(r.run, "INFO ChapterUI: Displayed"), static_cast<int>(all.size()))
        << "every level's card shown out its hold";
    EXPECT_TRUE(std::any_of(r.states.begin(), r.states.end(), endScreenShown));
    const int deaths = logCount(r.run, "respawn called");
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(r.run.err.find("ERROR"), std::string::npos) << r.run.err;
    // The end screen's button leaves through the game manager's fade, not the fallback
    // for a scene without one.
    EXPECT_EQ(r.run.err.find("No game manager"), std::string::npos) << r.run.err;
    std::printf("playthrough: %d frames (%.1f min of play), %.1f s wall clock, %d deaths\n",
                r.states.back()["frame"].get<int>(), r.states.back()["frame"].get<int>() / 3600.0,
                seconds, deaths);
}

}  // namespace
