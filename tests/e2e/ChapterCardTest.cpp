// The game scene played headless through chapter and level triggers: the title card comes
// up for its three seconds with the chapter's texts, the player held where it stood, then
// it goes and the player, key still held, walks on. Also the new game's first card.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SandboxSupport.h"

namespace {

using namespace sandbox;
using testing_support::dumpComponent;
using testing_support::dumpObject;

// Continues a saved game at `fromZ` on the lane (a new game when below 0) and walks right
// (key D held from frame 5), dumping the state every 5 frames, the title card's hold kept.
GameLines walkFrom(float fromZ, int frames) {
    char dir[] = "/tmp/sidelane-chapters-XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string script = folder + "/walk.json";
    std::ofstream(script)
        << R"({"version": 1, "events": [{"frame": 5, "key": "d", "down": true}]})";
    GameLines r = playGameScene({script, frames, {"--dump-every", "5"}, fromZ, true});
    std::filesystem::remove_all(folder);
    return r;
}

// The frame of the first log line holding `fragment` ("[frame time] LEVEL message"), or -1.
int frameOf(const RunResult& r, const std::string& fragment) {
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
        if (line.find(fragment) != std::string::npos && line.size() > 1 && line[0] == '[')
            return std::stoi(line.substr(1));
    return -1;
}

const json& comp(const json& state, const std::string& path, const std::string& type) {
    return dumpComponent(dumpObject(state, path), type);
}
float zIn(const json& state) {
    return dumpObject(state, "Player")["position"][2].get<float>();
}

struct Crossing {
    const char* name;
    float fromZ;   // where the saved game continues
    float startZ;  // the near face of the trigger
    int chapter, level;
    const char *number, *chapterName;
};

class ChapterCard : public ::testing::TestWithParam<Crossing> {};

TEST_P(ChapterCard, ShowsForItsDurationWithThePlayerHeldThenLetsGo) {
    const Crossing& c = GetParam();
    auto r = walkFrom(c.fromZ, 420);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    const std::string triggered = "INFO ChapterTrigger: Triggered chapter " +
                                  std::to_string(c.chapter) + ", level " + std::to_string(c.level);
    const std::string full = std::string(c.number) + " - " + c.chapterName;
    const int t = frameOf(r.run, triggered);
    ASSERT_GT(t, 5) << r.run.err;
    EXPECT_EQ(logCount(r.run, triggered), 1) << "a once-only trigger";
    EXPECT_EQ(logCount(r.run, "INFO ChapterManager: Set to " + full), 1);
    EXPECT_EQ(
        logCount(r.run, "INFO ChapterManager: Saved chapter start position at (0.00, -0.10, " +
                            std::to_string(static_cast<int>(c.startZ) - 1)),
        2)
        << "recorded by the manager and again by the trigger, just before the trigger's face";
    // Three seconds of game time at 60 frames a second.
    const int shown = frameOf(r.run, "INFO ChapterUI: Displayed " + full);
    EXPECT_NEAR(shown - t, 181, 1) << r.run.err;

    int during = 0, after = 0;
    float heldAt = NAN;
    for (const json& s : r.states) {
        ASSERT_TRUE(s.is_object());
        const int f = s["frame"].get<int>();
        const json& card = comp(s, "ChapterCard", "ChapterUI")["fields"];
        const bool panel = dumpObject(s, "ChapterCard/ChapterPanel").value("active", false);
        const bool mover = comp(s, "Player", "CharacterMover").value("enabled", false);
        const bool input = comp(s, "Player", "PlayerInput").value("enabled", false);
        if (f < t) {
            EXPECT_FALSE(panel) << f;
            EXPECT_TRUE(mover && input) << f;
        } else if (f >= t + 2 && f < shown) {
            ++during;
            EXPECT_TRUE(panel) << f;
            EXPECT_TRUE(card["isShowing"].get<bool>()) << f;
            EXPECT_FALSE(mover) << f;
            EXPECT_FALSE(input) << f;
            EXPECT_EQ(comp(s, "ChapterCard/ChapterPanel/ChapterNumber", "Text")["fields"]["text"],
                      c.number);
            EXPECT_EQ(comp(s, "ChapterCard/ChapterPanel/ChapterName", "Text")["fields"]["text"],
                      c.chapterName);
            if (std::isnan(heldAt)) heldAt = zIn(s);
            EXPECT_NEAR(zIn(s), heldAt, 1e-3f) << "held in place at frame " << f;
        } else if (f > shown) {
            ++after;
            EXPECT_FALSE(panel) << f;
            EXPECT_FALSE(card["isShowing"].get<bool>()) << f;
            EXPECT_TRUE(mover && input) << f;
        }
    }
    EXPECT_GE(during, 30);
    EXPECT_GE(after, 5);
    EXPECT_NEAR(heldAt, c.startZ, 0.6f) << "held where it entered the trigger";
    EXPECT_GT(zIn(r.states.back()), heldAt + 1.0f) << "walks on with the key still held";
    const json& manager = comp(r.states.back(), "ChapterManager", "ChapterManager")["fields"];
    EXPECT_EQ(manager["currentChapterIndex"], c.chapter);
    EXPECT_EQ(manager["currentLevelInChapter"], c.level);
}

INSTANTIATE_TEST_SUITE_P(GameScene, ChapterCard,
                         ::testing::Values(
                             // The barn, the first level of a template.
                             Crossing{"barn", 52, 56, 0, 1, "Chapter 1", "The Runaway"},
                             // Into the second chapter.
                             Crossing{"swamp", 152, 156, 1, 0, "Chapter 2", "The Hollow Village"},
                             // The last level of the lane, continued past the finale's
                             // way-on block (the lane before it opens only when the fight
                             // is won).
                             Crossing{"ending", 354.5f, 356, 2, 4, "Chapter 3", "The Core"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChapterCard, ANewGameOpensOnTheFirstChaptersCard) {
    auto r = walkFrom(-1, 240);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // The player starts inside level 1's trigger: its first physics step fires it.
    EXPECT_LE(frameOf(r.run, "INFO ChapterTrigger: Triggered chapter 0, level 0"), 2) << r.run.err;
    EXPECT_EQ(logCount(r.run, "INFO ChapterManager: Set to Chapter 1 - The Runaway"), 1);
    EXPECT_NEAR(frameOf(r.run, "INFO ChapterUI: Displayed Chapter 1 - The Runaway"), 182, 1);
    for (const json& s : r.states) {
        const int f = s["frame"].get<int>();
        if (f >= 5 && f < 180) {
            EXPECT_TRUE(dumpObject(s, "ChapterCard/ChapterPanel").value("active", false)) << f;
            EXPECT_NEAR(zIn(s), 0.0f, 1e-3f) << "held at the start at frame " << f;
        }
    }
    EXPECT_EQ(
        comp(r.states.back(), "ChapterCard/ChapterPanel/ChapterName", "Text")["fields"]["text"],
        "The Runaway");
    EXPECT_GT(zIn(r.states.back()), 1.0f) << "walking once the card has gone";
}

}  // namespace
