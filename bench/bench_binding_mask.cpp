// A steady frame of the "Player" map restricted by a device list and a binding mask, keys
// held and changing, against the same frame unrestricted. Counts heap allocations per frame
// (target 0); setting the restrictions is not part of the frame.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "platform/Input.h"
#include "runtime/input/Actions.h"
#include "runtime/input/Devices.h"

namespace {

using platform::Key;

// A held throughout; D, W, E, the mouse and control pressed and released on a cycle.
void queueFrame(runtime::InputDevices& d, long long f) {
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

// range(0): 0 unrestricted; 1 keyboard only, and a map mask that lets only the bindings of
// "movement" through, so the mouse and every other action's keys are excluded.
void BM_MaskedActionFrame(benchmark::State& state) {
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    std::string err;
    const runtime::ActionAsset* shared = runtime::loadInputActions(
        std::string(SIDELANE_ASSETS_DIR) + "/input/PlayerInputs.json", &err);
    if (!shared) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto asset = shared->instantiate();
    platform::InputActionMap* map = asset->findActionMap("Player");
    map->enable();
    if (state.range(0) == 1) {
        asset->setDevices(platform::InputDeviceList{platform::InputDeviceKind::Keyboard});
        platform::InputBinding mask;
        mask.action = "movement";
        map->setBindingMask(mask);
    }
    platform::InputAction* move = asset->findAction("movement");
    platform::InputAction* interact = asset->findAction("interact");
    int calls = 0;
    for (const char* name : {"movement", "jump", "climb", "Pull", "pulloff"})
        asset->findAction(name)->performed().subscribe(
            [&](const platform::InputActionContext&) { ++calls; });
    dev.queueKey(Key::A, true);
    double now = 0;
    long long f = 0;
    auto frame = [&] {
        queueFrame(dev, f++);
        now += 1.0 / 60;
        runtime::ActionSystem::get().beginFrame(now, dev);
        benchmark::DoNotOptimize(move->readValue<platform::Vec2>());
        benchmark::DoNotOptimize(interact->triggered());
    };
    for (int i = 0; i < 48; ++i) frame();  // warm up: every path once
    const long long before = bench_alloc::count();
    for (auto _ : state) frame();
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["performed"] = calls;
    state.counters["allocs_before"] = static_cast<double>(before);
    asset.reset();
    dev.reset();
}
BENCHMARK(BM_MaskedActionFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
