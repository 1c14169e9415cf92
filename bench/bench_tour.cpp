// The whole game scene, every level loaded and live, with the player walking through it: in
// each level in turn the player starts just inside the level's start and walks right for
// 2.5 s, then back left for 2.5 s. `BM_LevelWalk/level:N` is one level (a new game started
// there), `BM_Tour` goes through all seventeen in one game, moved on to the next level's
// start after each walk, and also gives each level's mean frame from that tour. Time per
// frame and heap allocations per steady frame (target 83 µs and 0).
//
//   taskset -c 2 build/release/bench_tour --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "AllocCounter.h"
#include "GameScene.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "runtime/input/Devices.h"

namespace {

using platform::Key;

// Where each level starts along the lane (docs/levels.md).
constexpr std::array<float, 17> kLevelStart = {0,   56,  76,  96,  116, 136, 156, 176, 196,
                                               216, 236, 256, 276, 296, 316, 336, 356};
constexpr int kLevels = static_cast<int>(kLevelStart.size());
// One walk: 2.5 s to the right, 2.5 s back.
constexpr int kWalkFrames = 300;

std::string startText(int level) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "[0, -0.1, %.1f]", kLevelStart[level] + 1.0f);
    return buf;
}

// The keys of frame `f` of a walk: right for the first half, left for the second.
void walkKeys(runtime::InputDevices& dev, int f) {
    if (f == 0) dev.queueKey(Key::A, false), dev.queueKey(Key::D, true);
    if (f == kWalkFrames / 2) dev.queueKey(Key::D, false), dev.queueKey(Key::A, true);
}

struct Range {
    float lo = 1e9f, hi = -1e9f;
    void add(float z) { lo = std::min(lo, z), hi = std::max(hi, z); }
};

void BM_LevelWalk(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)) - 1;
    testing_support::TestWorld tw;
    if (!bench_scene::startNewGame(tw, state, startText(level).c_str())) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    int f = 0;
    auto frame = [&] {
        walkKeys(dev, f);
        f = (f + 1) % kWalkFrames;
        tw.frame();
    };
    // Two walks, past the convoy's six cars made in the game's first six seconds, so every
    // path of the walk has run and every pool has grown.
    for (int i = 0; i < 2 * kWalkFrames; ++i) frame();
    Range z;
    int deadFrames = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frame();
        if (game::Life::inst) {
            z.add(game::Life::inst->transform().position().z);
            deadFrames += game::Life::inst->dead ? 1 : 0;
        }
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What the walk did: how far it reached past the level's start either way, and how
    // many frames the player lay dead.
    state.counters["z_from"] = z.lo - kLevelStart[level];
    state.counters["z_to"] = z.hi - kLevelStart[level];
    state.counters["dead_frames"] = deadFrames;
    dev.reset();
}
BENCHMARK(BM_LevelWalk)
    ->DenseRange(1, kLevels)
    ->ArgName("level")
    ->Iterations(2 * kWalkFrames)
    ->Unit(benchmark::kMicrosecond);

void BM_Tour(benchmark::State& state) {
    testing_support::TestWorld tw;
    if (!bench_scene::startNewGame(tw, state, startText(0).c_str())) return;
    runtime::InputDevices& dev = runtime::inputDevices();
    int f = 0, level = 0;
    auto frame = [&] {
        if (f == 0 && game::Life::inst)
            game::Life::inst->transform().setPosition({0, -0.1f, kLevelStart[level] + 1.0f});
        walkKeys(dev, f);
        tw.frame();
        if (++f == kWalkFrames) f = 0, level = (level + 1) % kLevels;
    };
    // One whole tour first: every level's paths and pools, with the convoy's cars made.
    for (int i = 0; i < kLevels * kWalkFrames; ++i) frame();
    std::array<double, kLevels> levelSeconds{};
    std::array<long long, kLevels> levelAllocs{};
    std::array<Range, kLevels> reach{};
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        const int at = level;
        const long long a0 = bench_alloc::count();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        levelSeconds[at] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        levelAllocs[at] += bench_alloc::count() - a0;
        if (game::Life::inst) reach[at].add(game::Life::inst->transform().position().z);
    }
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // Each level's mean frame in the tour (µs), the slowest of them, and where allocations
    // happened if any did.
    const double perLevel = n / kLevels;
    int slowest = 0;
    double walkedLeast = 1e9;
    for (int l = 0; l < kLevels; ++l) {
        char name[16];
        std::snprintf(name, sizeof name, "L%02d_us", l + 1);
        state.counters[name] = levelSeconds[l] / perLevel * 1e6;
        if (levelSeconds[l] > levelSeconds[slowest]) slowest = l;
        if (levelAllocs[l] != 0) {
            std::snprintf(name, sizeof name, "L%02d_allocs", l + 1);
            state.counters[name] = static_cast<double>(levelAllocs[l]) / perLevel;
        }
        walkedLeast = std::min(walkedLeast, static_cast<double>(reach[l].hi - reach[l].lo));
    }
    state.counters["slowest_level"] = slowest + 1;
    // The shortest walk of any level: the player moved in every one of them.
    state.counters["least_walked_m"] = walkedLeast;
    dev.reset();
}
BENCHMARK(BM_Tour)->Iterations(kLevels* kWalkFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
