// The game binary bakes the game scene's navigation mesh, and a run that opens the bake plays
// the same as one that builds the mesh live.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runGame;

struct BakeDir {
    fs::path path =
        fs::temp_directory_path() / ("sidelane-e2e-navbake-" + std::to_string(::getpid()));
    BakeDir() { fs::create_directories(path); }
    ~BakeDir() { fs::remove_all(path); }
};

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(NavBake, TheGameSceneIsBakedAndPlaysTheSameOpenedFromTheBake) {
    BakeDir dir;
    const std::string bake = (dir.path / "game.navbake").string();
    const std::string deps = (dir.path / "game.d").string();
    auto r = runGame(
        {"--bake-nav", "game.json", "--nav-bakes", dir.path.string(), "--bake-deps", deps}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("baked the navigation mesh of game.json"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::is_regular_file(bake));
    // The rule names the bake, the scene and the level files it imports.
    const std::string rule = readAll(deps);
    EXPECT_EQ(rule.rfind(bake + ":", 0), 0u) << rule;
    for (const char* f :
         {"scenes/game.json", "levels/chapter1.json", "levels/bots.json", "templates/player.json"})
        EXPECT_NE(rule.find(f), std::string::npos) << f << " in " << rule;

    // Two minutes of the game scene: the robots and walkers on the mesh.
    const std::vector<std::string> run = {"--headless", "--scene", "2",       "--frames",
                                          "7200",       "--prefs", ":memory:"};
    auto with = [&](const std::string& folder) {
        std::vector<std::string> a = run;
        a.insert(a.end(), {"--nav-bakes", folder});
        return runGame(a);
    };
    const auto baked = with(dir.path.string());
    const auto live = with("");
    ASSERT_EQ(baked.status, 0) << baked.err;
    ASSERT_EQ(live.status, 0) << live.err;
    EXPECT_NE(baked.err.find("Navigation mesh opened baked from " + bake), std::string::npos)
        << baked.err;
    EXPECT_EQ(live.err.find("Navigation mesh"), std::string::npos) << live.err;
    EXPECT_EQ(baked.dump, live.dump);

    // An override that resizes every walkable box: the bake no longer matches what the load
    // would build, so the run says so once and builds live.
    const auto stale = runGame(
        {"--headless", "--scene", "2", "--frames", "2", "--prefs", ":memory:", "--nav-bakes",
         dir.path.string(), "--set", "NavWalkable.size=[4, 1, 4]"},
        false);
    ASSERT_EQ(stale.status, 0) << stale.err;
    EXPECT_NE(stale.err.find("Navigation mesh built live: " + bake + ": stale"), std::string::npos)
        << stale.err;
}

// A bake that cannot be made says why and fails, writing nothing.
TEST(NavBake, ABakeThatCannotBeMadeFailsWithItsReason) {
    BakeDir dir;
    const std::string d = dir.path.string();
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bake-nav", "sandbox.json", "--nav-bakes", d}, "is not in the build list"},
        {{"--bake-nav", "0", "--nav-bakes", d}, "0 has no navigation mesh to bake"},
        {{"--bake-nav", "nowhere.json", "--nav-bakes", d}, "nowhere.json"},
        {{"--bake-nav", "game.json", "--nav-bakes", ""}, "needs a folder to write into"},
        {{"--bake-deps", (dir.path / "x.d").string()}, "--bake-deps goes with --bake-nav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto r = runGame(c.args, false);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.path));
    }
}

}  // namespace
