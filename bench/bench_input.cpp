// A steady frame of the input step: the "Player" map enabled, keys held and changing,
// "movement" and "interact" read every frame. Counts heap allocations per frame (target 0).
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "platform/Input.h"
#include "runtime/input/Actions.h"
#include "runtime/input/Devices.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/PlayerInput.h"
#include "support/TestWorld.h"

namespace {

using platform::Key;

std::string assetPath() {
    return std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json";
}

// One frame's worth of input: A held throughout, D tapped on and off, W, E and the mouse
// button pressed and released on a cycle, so taps, holds and presses all run.
void queueFrame(runtime::InputDevices& d, long long f) {
    // The cycle is 24 frames long, 0.4 s at 60 frames a second. Each key or button pressed in it
    // is released by frame 18, so it can repeat with nothing left stuck. A is never touched here:
    // the caller presses it.
    switch (f % 24) {
        case 0:
            d.queueKey(Key::D, true);
            d.queueKey(Key::W, true);
            break;
        case 4:
            d.queueKey(Key::W, false);
            d.queueKey(Key::E, true);
            break;
        case 6:
            d.queueKey(Key::E, false);
            d.queueMouseButton(platform::kMouseLeft, true);
            break;
        case 12:
            d.queueKey(Key::D, false);
            break;
        case 16:
            d.queueMouseButton(platform::kMouseLeft, false);
            d.queueKey(Key::LeftCtrl, true);
            break;
        case 18:
            d.queueKey(Key::LeftCtrl, false);
            break;
        default:
            break;
    }
}

void BM_ActionFrame(benchmark::State& state) {
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    std::string err;
    const runtime::ActionAsset* shared = runtime::loadInputActions(assetPath(), &err);
    if (!shared) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The loaded asset is const, so the map is enabled and the handlers subscribed on an instance
    // of it.
    auto asset = shared->instantiate();
    asset->findActionMap("Player")->enable();
    platform::InputAction* move = asset->findAction("movement");
    platform::InputAction* interact = asset->findAction("interact");
    int calls = 0;
    for (const char* name : {"jump", "climb", "Pull", "pulloff"})
        asset->findAction(name)->performed().subscribe(
            [&](const platform::InputActionContext&) { ++calls; });
    // Pressed once and never released by the cycle: A and D are both down in frames 0 to 11 of
    // each cycle, A alone in 12 to 23.
    dev.queueKey(Key::A, true);
    double now = 0;
    long long f = 0;
    auto frame = [&] {
        // The events go in before beginFrame is handed the devices. The clock moves a fixed 1/60 s
        // per call, so the input's timing does not depend on how fast the benchmark runs.
        queueFrame(dev, f++);
        now += 1.0 / 60;
        runtime::ActionSystem::get().beginFrame(now, dev);
        dev.updateAxes(1.0f / 60);
        // The results are otherwise unused; DoNotOptimize keeps the compiler from dropping the
        // reads.
        benchmark::DoNotOptimize(move->readValue<platform::Vec2>());
        benchmark::DoNotOptimize(interact->triggered());
    };
    // 48 frames are two whole cycles, so the timed frames begin again at case 0.
    for (int i = 0; i < 48; ++i) frame();  // warm up: every path once
    const long long before = bench_alloc::count();
    for (auto _ : state) frame();
    // Taken before state.counters is touched, since adding a counter to that map allocates.
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    // Includes the presses of the warm-up as well as those of the timed frames.
    state.counters["forwarded_calls"] = calls;
    // Proof the counter counts: loading and set-up do allocate.
    state.counters["allocs_before"] = static_cast<double>(before);
    // A is still down and the run may end in mid-cycle; the devices are shared with the other
    // benchmarks, so they are reset here.
    dev.reset();
}
// With no fixed iteration count the library may call the function several times while settling on
// one, repeating the set-up each time.
BENCHMARK(BM_ActionFrame);

// The same through a world: the player-input component forwarding to operations.
class BenchPlayer : public platform::Behaviour {
    SL_TYPE(BenchPlayer)
  public:
    // One total for all four operations.
    int calls = 0;
    void hit() { ++calls; }
};
void BenchPlayer::describe(platform::TypeBuilder& t) {
    // These names are what the scene's "op" fields refer to, so the two lists must agree. The
    // action "Pull" goes to the operation "pull".
    t.op("jump", &BenchPlayer::hit)
        .op("climb", &BenchPlayer::hit)
        .op("pull", &BenchPlayer::hit)
        .op("pulloff", &BenchPlayer::hit);
}
SL_REGISTER(BenchPlayer)

void BM_WorldInputFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    // load returns an empty string on success. The scene is one object holding both components,
    // the input and the receiver of its forwards.
    std::string err =
        tw.load(R"({"version": 1, "name": "Bench", "objects": [{"id": "p", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json", "forwards": [
            {"action": "jump", "phase": "performed", "op": "jump"},
            {"action": "climb", "phase": "performed", "op": "climb"},
            {"action": "Pull", "phase": "performed", "op": "pull"},
            {"action": "pulloff", "phase": "performed", "op": "pulloff"}]}},
        {"type": "BenchPlayer"}]}]})");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* input = tw.byId("p")->getComponent<runtime::PlayerInput>();
    auto* player = tw.byId("p")->getComponent<BenchPlayer>();
    platform::InputAction* move = input->findAction("movement");
    platform::InputAction* interact = input->findAction("interact");
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.queueKey(Key::A, true);
    long long f = 0;
    auto frame = [&] {
        queueFrame(dev, f++);
        // The world's frame stands in for the direct beginFrame and updateAxes calls of the
        // benchmark above, so its cost is measured too.
        tw.frame();
        benchmark::DoNotOptimize(move->readValue<platform::Vec2>());
        benchmark::DoNotOptimize(interact->triggered());
    };
    for (int i = 0; i < 48; ++i) frame();
    const long long before = bench_alloc::count();
    for (auto _ : state) frame();
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["forwarded_calls"] = player->calls;
}
BENCHMARK(BM_WorldInputFrame);

}  // namespace

// A long script (400,000 key events, one every frame) played frame by frame: each frame
// costs the events it starts, not the events still waiting.
void BM_LongScriptFrame(benchmark::State& state) {
    std::string json = "{\"version\":1,\"events\":[";
    const int n = 400000;
    for (int i = 0; i < n; ++i) {
        if (i) json += ',';
        // Even frames press d and odd ones release it: event 0 is down at frame 0, event 1 is up
        // at frame 1. Each frame thus has exactly one event, a real change of the key.
        json += "{\"frame\":" + std::to_string(i) +
                ",\"key\":\"d\",\"down\":" + (i % 2 ? "false" : "true") + "}";
    }
    json += "]}";
    runtime::InputScript script;
    std::string err;
    if (!runtime::InputScript::parse(json, "long.json", script, &err))
        state.SkipWithError(err.c_str());
    runtime::ScriptPlayer player(script);
    auto& devices = runtime::inputDevices();
    devices.reset();
    int frame = 0;
    const auto noUi = [](const runtime::ScriptEvent&) {};
    // Built once, outside the loop, so that making the handler from the lambda is no part of a
    // timed frame.
    const runtime::ScriptPlayer::Handler handler = noUi;
    // Warm up, then measure frames in the middle of the script.
    for (; frame < 1000; ++frame) {
        player.step(frame, frame / 60.0, devices, handler);
        devices.applyQueued();
    }
    const long long before = bench_alloc::count();
    long long frames = 0;
    for (auto _ : state) {
        // frame carries on from the warm-up's 1000. The division is by 60.0 to keep the fraction:
        // frame 1000 is at about 16.67 s.
        player.step(frame, frame / 60.0, devices, handler);
        devices.applyQueued();
        ++frame, ++frames;
        if (frame >= n) state.SkipWithError("script ran out");
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(frames);
    devices.reset();
}
// The count is fixed because the script is finite: 1000 warm-up frames and 100,000 timed ones end
// at frame 101,000 of 400,000. It must stay below 399,000, or the check in the loop reports an
// error.
BENCHMARK(BM_LongScriptFrame)->Iterations(100000);

BENCHMARK_MAIN();
