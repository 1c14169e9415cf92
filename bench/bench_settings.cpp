// The sound registry and the logging gate in a steady physics step: the player's registry
// of 30 sounds asked to play or stop "run" every step (the name near the end of the list),
// and progress messages written through a closed and an open gate. Counts heap allocations
// per call (target 0 once warm).
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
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

}  // namespace

BENCHMARK_MAIN();
