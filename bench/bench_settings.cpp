// The sound registry and the logging gate in a steady physics step: the player's registry
// of 30 sounds asked to play or stop "run" every step (the name near the end of the list),
// and progress messages written through a closed and an open gate. Counts heap allocations
// per call (target 0 once warm).
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/settings/mainVolumeControl.h"
#include "platform/Prefs.h"
#include "runtime/log/Logger.h"
#include "support/TestWorld.h"

namespace {

std::string registryScene() {
    std::string sounds;
    for (int i = 0; i < 29; ++i)
        sounds += R"({"name": "fx)" + std::to_string(i) + R"(", "clip": "sounds/tick.json"},)";
    sounds += R"({"name": "run", "clip": "sounds/run.json", "loop": true})";
    return R"({"version": 1, "objects": [{"id": "player", "components": [
        {"type": "AudioManager", "fields": {"sfx_gp": "sfx/SFX", "sounds": [)" +
           sounds + "]}}]}]}";
}

void BM_RegistryPlayStopRun(benchmark::State& state) {
    testing_support::TestWorld w;
    std::string err = w.load(registryScene());
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* am = w.byId("player")->getComponent<game::AudioManager>();
    long long i = 0;
    for (int k = 0; k < 8; ++k) (k % 2 ? am->Stop("run") : am->Play("run"));
    const long long before = bench_alloc::count();
    for (auto _ : state) (++i % 2 ? am->Stop("run") : am->Play("run"));
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(bench_alloc::count() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RegistryPlayStopRun);

void BM_GatedLog(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    runtime::Logger::setCapacity(1024);
    game::DebugManager::EnableDebugLogs(open);
    for (int k = 0; k < 2048; ++k) game::DebugManager::Log("Real Pushing");  // warm the log ring
    const long long before = bench_alloc::count();
    for (auto _ : state) game::DebugManager::Log("Real Pushing");
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(bench_alloc::count() - before) /
                           static_cast<double>(state.iterations()));
    game::DebugManager::EnableDebugLogs(false);
    runtime::Logger::clear();
}
BENCHMARK(BM_GatedLog)->Arg(0)->Arg(1);

// A settings screen in a steady frame: the volume control re-deriving both mixers, asked to
// store its sliders every frame (as the save slot does), beside the in-game graphics handler
// with its effects and dropdown and the menu's graphics control with its loader.
const char* kSettingsScene = R"({"version": 1, "objects": [
  {"id": "main", "name": "MainSlider", "components": [{"type": "Slider", "fields": {
    "minValue": 0, "maxValue": 60}}]},
  {"id": "sfx", "name": "SfxSlider", "components": [{"type": "Slider", "fields": {
    "minValue": 0, "maxValue": 60}}]},
  {"id": "ctl", "components": [{"type": "mainVolumeControl", "fields": {
    "main_mixer": "sounds/mixers/main.json", "sfx_mixer": "sounds/mixers/sfx.json",
    "volumeSlider": {"ref": "main", "component": "Slider"},
    "sfxSlider": {"ref": "sfx", "component": "Slider"}}}]},
  {"id": "low"}, {"id": "medium"}, {"id": "high"},
  {"id": "gfx", "components": [{"type": "GraphicsHandler", "fields": {
    "lowPostProcessingEffect": {"ref": "low"}, "mediumPostProcessingEffect": {"ref": "medium"},
    "highPostProcessingEffect": {"ref": "high"}}}]},
  {"id": "dd", "components": [{"type": "Dropdown", "fields": {"options": ["Low", "Medium", "High"]}},
    {"type": "GraphicsSettings", "fields": {"graphicsDropdown": {"ref": "dd", "component": "Dropdown"}}}]},
  {"id": "menuDd", "components": [{"type": "Dropdown"}]},
  {"id": "gc", "name": "GraphicControl", "components": [{"type": "GraphicControl", "fields": {
    "dropdown": {"ref": "menuDd", "component": "Dropdown"}}}]},
  {"id": "ls", "name": "LoadingSys", "components": [{"type": "dataLoader"}]}
]})";

void BM_SettingsFrame(benchmark::State& state) {
    game::DebugManager::EnableDebugLogs(false);
    platform::Prefs::deleteAll();
    testing_support::TestWorld w;
    std::string err = w.load(kSettingsScene);
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* ctl = w.byId("ctl")->getComponent<game::mainVolumeControl>();
    for (int k = 0; k < 10; ++k) {
        w.frame();
        ctl->DebugVolume();
    }
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        w.frame();
        ctl->DebugVolume();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench_alloc::count() - before) /
                           static_cast<double>(state.iterations()));
    platform::Prefs::deleteAll();
}
BENCHMARK(BM_SettingsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
