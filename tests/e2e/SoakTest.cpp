// The game under a random player for a long stretch of game time: no crash, no error line,
// and memory that stays flat. CI plays 20,000 frames (about five and a half minutes of game
// time); scripts/soak plays an hour through SIDELANE_SOAK_MINUTES.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Monkey.h"
#include "support/Run.h"

using testing_support::runGame;

namespace {

int soakFrames() {
    if (const char* m = std::getenv("SIDELANE_SOAK_MINUTES")) return std::atoi(m) * 60 * 60;
    return 20000;
}

std::string writeScript(const nlohmann::json& script, const std::string& stem) {
    char path[] = "/tmp/sidelane-monkey-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    const std::string file = std::string(path) + "-" + stem + ".json";
    std::ofstream(file) << script.dump();
    return file;
}

std::vector<std::string> errorLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(" ERROR ") != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(Soak, ARandomPlayerRunsWithoutErrorsAndMemoryStaysFlat) {
    const int frames = soakFrames();
    const std::string script = writeScript(monkey::script(1, frames), "soak");
    auto run = [&](int n) {
        return runGame({"--headless", "--scene", "2", "--prefs", ":memory:", "--input-profile",
                        "desktop", "--input", script, "--frames", std::to_string(n)});
    };
    const auto tenth = run(frames / 10);
    const auto whole = run(frames);
    for (const auto* r : {&tenth, &whole}) {
        ASSERT_EQ(r->status, 0) << r->err.substr(0, 2000);
        EXPECT_EQ(errorLines(r->out + r->err), std::vector<std::string>{});
    }
    EXPECT_EQ(whole.dump["frame"], frames);
    // The monkey went through menus and deaths and still ended in a live scene.
    EXPECT_FALSE(whole.dump["objects"].empty());
    // Peak resident size: the whole run's within 5 % of the first tenth's. Under the address
    // sanitizer freed memory is held back in its quarantine, so the binary's size grows by
    // design there and says nothing of the game's.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "memory is not measured under the address sanitizer";
#endif
    ASSERT_GT(tenth.maxRssKb, 0);
    EXPECT_LE(whole.maxRssKb, tenth.maxRssKb * 105 / 100)
        << "tenth " << tenth.maxRssKb << " KiB, whole " << whole.maxRssKb << " KiB";
    std::printf("soak: %d frames, peak %ld KiB at a tenth, %ld KiB at the end\n", frames,
                tenth.maxRssKb, whole.maxRssKb);
    std::remove(script.c_str());
}

}  // namespace
