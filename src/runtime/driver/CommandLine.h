// The game's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/scene/SceneManager.h"

namespace runtime {

struct RunOptions {
    bool headless = false;
    std::string scene;  // build index or scene file; empty: index 0
    std::string input;  // input script
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string prefs;  // path or ":memory:"; empty: the user's data directory
    bool debugLogs = false;
    std::string logFile;
    std::string dump;  // file or "-"
    // More states in the dump (then JSON lines, one state a line): at these frame counts,
    // and at every positive multiple of `dumpEvery`.
    std::vector<int> dumpAt;  // sorted, no repeats
    int dumpEvery = 0;
    std::uint64_t seed = 0;
    std::string ads = "fill";
    // Frames each simulated advertisement answer takes (--ads-latency); unset: the default.
    std::optional<int> adsLatency;
    std::string assets;
    std::vector<FieldOverride> sets;
    // "touch" or "desktop"; empty: the scene's values headless, detected at a window.
    std::string inputProfile;
    // --pref KEY=TYPE:VALUE, checked: `type` is "int", "float" or "string" and `value` reads
    // as that type.
    struct PrefSeed {
        std::string key, type, value;
    };
    std::vector<PrefSeed> prefSeeds;
    std::string record;
    std::string screenshot;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool windowGiven = false;  // --window was on the command line: it wins over the store
    bool help = false;
    // --bake-nav SCENE: build the scene's navigation mesh, write it baked and stop.
    std::string bakeNav;
    std::string bakeDeps;  // --bake-deps FILE: also a make rule naming the files read
    // --nav-bakes DIR: where baked meshes are written and looked for (default: the build's).
    std::optional<std::string> navBakes;
};

// Parses argv; returns an error message (empty on success).
std::string parseCommandLine(int argc, const char* const* argv, RunOptions& out);
const char* usageText();

}  // namespace runtime
