// The game scene loaded for a benchmark: keyboard movement, the player starting at `start`
// (a first play), and any further field overrides. Empty on success, else the loader's error.
#pragma once

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "runtime/ads/AdsSimulator.h"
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

}  // namespace bench_scene
