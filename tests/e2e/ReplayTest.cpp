// A run replayed reaches the same state every time, bit for bit: a random player's script and
// a run recorded at the desktop window (tests/e2e/replays/desktop_walk.json, made with
// --record under a real window) are each played headless again and again, and every dump
// must equal the first. CI replays each 10 times; SIDELANE_REPLAYS raises it (scripts/soak
// replays 100).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Monkey.h"
#include "support/Run.h"

using testing_support::runGame;
using testing_support::testFile;

namespace {

int replays() {
    if (const char* n = std::getenv("SIDELANE_REPLAYS")) return std::max(2, std::atoi(n));
    return 10;
}

// Each replay's whole dump (positions, velocities, every field, the log count) must be the
// same text as the first; the first difference is shown.
void expectIdenticalReplays(const std::string& script, int frames) {
    std::string first;
    for (int i = 0; i < replays(); ++i) {
        const auto r =
            runGame({"--headless", "--scene", "2", "--prefs", ":memory:", "--input-profile",
                     "desktop", "--set", "ChapterUI.displayDuration=0", "--input", script,
                     "--frames", std::to_string(frames)});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 1000);
        const std::string text = r.dump.dump();
        ASSERT_GT(text.size(), 1000u);
        if (i == 0) {
            first = text;
            continue;
        }
        if (text != first) {
            size_t at = 0;
            while (at < text.size() && at < first.size() && text[at] == first[at]) ++at;
            const size_t from = at > 80 ? at - 80 : 0;
            FAIL() << "replay " << i << " differs at byte " << at
                   << ":\n  first: " << first.substr(from, 160)
                   << "\n  now:   " << text.substr(from, 160);
        }
    }
}

TEST(Replay, ARandomPlayersRunIsTheSameEveryTime) {
    char path[] = "/tmp/sidelane-replay-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    const std::string file = std::string(path) + ".json";
    std::ofstream(file) << monkey::script(7, 3000).dump();
    expectIdenticalReplays(file, 3000);
    std::remove(file.c_str());
}

TEST(Replay, ARunRecordedAtTheWindowIsTheSameEveryTime) {
    const std::string file = testFile("e2e/replays/desktop_walk.json");
    std::ifstream in(file);
    ASSERT_TRUE(in.good()) << file;
    const auto script = nlohmann::json::parse(in);
    // A real recording: the window's own key presses and the frames they landed in.
    ASSERT_GE(script["events"].size(), 6u);
    int last = 0;
    for (const auto& e : script["events"]) last = std::max(last, e.value("frame", 0));
    expectIdenticalReplays(file, last + 120);
}

}  // namespace
