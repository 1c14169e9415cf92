// A steady frame of the game scene with the operated pieces busy: the player at the cage
// puzzle's terminal with the voltage panel open and its first slider dragged back and forth
// every frame (snapping, the rows' texts, the panel's flags), the building site's door going
// up and down and the cage's folding bridge folding and unfolding, the hint icons fading,
// and the rest of the scene's flow and HUD. Time per frame and heap allocations per steady
// frame (target 0).
//
//   build/release/bench_doors --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/level/voltagePanel.h"
#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using platform::Animator;
using platform::Key;

void BM_DoorsAndPanelFrame(benchmark::State& state) {
    platform::Prefs::deleteAll();
    testing_support::TestWorld tw;
    // A new game started at the cage puzzle's terminal.
    const std::string err =
        bench_scene::loadGameScene(tw, "[0, -0.1, 221.2]", {{"ChapterUI", "displayDuration", "0"}});
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    tw.frames(30);
    dev.queueKey(Key::E, true);
    tw.frame();
    dev.queueKey(Key::E, false);
    tw.frames(2);
    platform::GameObject* panel = platform::findByName("VoltagePanel");
    platform::GameObject* row1 = platform::findByName("Row1");
    platform::GameObject* door = platform::findByName("L1-5 Door");
    platform::GameObject* fold = platform::findByName("L2-4 FoldBridge");
    if (!panel || !panel->activeSelf() || !row1 || !door || !fold) {
        state.SkipWithError("the panel did not open, or a piece is missing");
        return;
    }
    auto* slider = row1->getComponent<platform::Slider>();
    auto* doorAnim = door->getComponent<Animator>();
    auto* foldAnim = fold->getComponent<Animator>();
    constexpr int kOpen = Animator::hash("open");
    constexpr int kFold = Animator::hash("fold");
    long long f = 0;
    auto frame = [&] {
        // The slider dragged from 0 to 10 and back over two seconds, in small steps.
        const long long c = f % 120;
        slider->setValue(static_cast<float>(c < 60 ? c : 120 - c) / 6.0f);
        if (f % 150 == 0) doorAnim->setBool(kOpen, !doorAnim->getBool(kOpen));
        if (f % 200 == 0) foldAnim->setBool(kFold, !foldAnim->getBool(kFold));
        ++f;
        tw.frame();
    };
    // Two cycles of each motion as warm-up, so every path has run and every pool has grown.
    for (int i = 0; i < 600; ++i) frame();
    float dMin = 1e9f, dMax = -1e9f, fMin = 1e9f, fMax = -1e9f;
    int snaps = 0, last = -1;
    auto* row = row1->getComponent<game::slider_sc>();
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        const float y = door->transform().position().y;
        const float x = fold->transform().position().x;
        dMin = std::min(dMin, y), dMax = std::max(dMax, y);
        fMin = std::min(fMin, x), fMax = std::max(fMax, x);
        if (row->current_val != last) ++snaps, last = row->current_val;
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: the door's and the bridge's travel, how often the row's volts changed, and
    // the panel still up.
    state.counters["door_m"] = dMax - dMin;
    state.counters["fold_m"] = fMax - fMin;
    state.counters["volt_changes"] = snaps;
    state.counters["panel_open"] = panel->activeSelf() ? 1 : 0;
    dev.reset();
}
// 1200 frames: 20 s of game time, several cycles of each motion.
BENCHMARK(BM_DoorsAndPanelFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
