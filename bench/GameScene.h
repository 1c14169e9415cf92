// The game scene loaded for a benchmark: keyboard movement, the player starting at `start`
// (a first play), and any further field overrides. Empty on success, else the loader's error.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/Prefs.h"
#include "runtime/ads/AdsSimulator.h"
#include "runtime/input/Devices.h"
#include "runtime/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace bench_scene {

struct Override {
    const char* type;
    const char* field;
    const char* value;
};

inline std::string loadGameScene(testing_support::TestWorld& tw, const char* start,
                                 std::initializer_list<Override> more = {}) {
    // The advertisement simulator answers a frame after each request, as a headless run's
    // would after its latency: the game-over ad is initialised and loaded within the first
    // frames of a benchmark's warm-up, not in the middle of its measured frames.
    runtime::AdsSimulator::useFrameClock(1);
    auto& scenes = tw.world().scenes();
    scenes.addOverride({"MobileInputAdapter", "autoDetectMobile", "false"});
    scenes.addOverride({"MobileInputAdapter", "useMobileInput", "false"});
    scenes.addOverride({"saveAndLoad", "playerStartingPosition", start});
    for (const Override& o : more) scenes.addOverride({o.type, o.field, o.value});
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/scenes/game.json");
    std::stringstream text;
    text << in.rdbuf();
    return tw.load(text.str(), "game.json");
}

// A new game started at `start` (a position in scene text, "[0, -0.1, z]") with the title
// card's hold off: the preferences emptied, the game scene loaded, the input devices let go
// and one frame run. False, with the benchmark skipped on the loader's error, when the
// scene does not load.
inline bool startNewGame(testing_support::TestWorld& tw, benchmark::State& state,
                         const char* start) {
    platform::Prefs::deleteAll();
    const std::string err = loadGameScene(tw, start, {{"ChapterUI", "displayDuration", "0"}});
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return false;
    }
    runtime::inputDevices().reset();
    tw.frame();
    return true;
}

}  // namespace bench_scene
