// The touch gesture recognizer's frame with five fingers down and moving: nanoseconds and
// heap allocations per frame (target 0), the recognizer alone and inside a whole frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "AllocCounter.h"
#include "game/input/MobileInputAdapter.h"
#include "game/input/MobileInputManager.h"
#include "game/player/Life.h"
#include "runtime/input/Devices.h"
#include "support/TestWorld.h"

namespace {

using game::MobileInputManager;
using platform::TouchPhase;
using platform::Vec2;

constexpr int kFingers = 5;

Vec2 landing(int finger) {
    return Vec2(150.0f + 200.0f * static_cast<float>(finger), 300.0f);
}

// Each finger circles its landing point; `radius` above the swipe threshold keeps every
// update in the swipe stage (drags, vertical actions), below it in the grab-drag stage.
void queueMoves(runtime::InputDevices& dev, long long f, float radius) {
    for (int i = 0; i < kFingers; ++i) {
        const float a = 0.15f * static_cast<float>(f) + static_cast<float>(i);
        dev.queueTouch(i, TouchPhase::Moved,
                       landing(i) + Vec2(radius * std::cos(a), radius * std::sin(a)));
    }
}

struct Scene {
    testing_support::TestWorld w;
    runtime::InputDevices& dev = runtime::inputDevices();
    MobileInputManager* rec = nullptr;
    std::unique_ptr<game::Life> life = std::make_unique<game::Life>();
    long long events = 0;

    explicit Scene(bool besideCrate) {
        dev.reset();
        std::string err = w.load(R"({"version": 1, "name": "Bench", "objects": [
          {"id": "p", "name": "Player", "tag": "Player", "components": [
            {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json"}},
            {"type": "MobileInputAdapter"}]}]})");
        if (!err.empty()) return;
        rec = MobileInputManager::inst.get();
        life->ispullable = besideCrate;
        life->groundedPlayer = besideCrate;
        game::Life::inst = life.get();
        rec->OnMovementInput.add([this](Vec2) { ++events; });
        rec->OnJumpInput.add([this] { ++events; });
        rec->OnCrouchInput.add([this] { ++events; });
        rec->OnGrabInput.add([this] { ++events; });
        for (int i = 0; i < kFingers; ++i) dev.queueTouch(i, TouchPhase::Began, landing(i));
        // Held still long enough to grab when beside a crate.
        w.frames(20);
    }
    ~Scene() {
        game::Life::inst = nullptr;
        dev.reset();
    }
};

void run(benchmark::State& state, bool besideCrate, bool wholeFrame) {
    Scene s(besideCrate);
    if (!s.rec) {
        state.SkipWithError("scene did not load");
        return;
    }
    const float radius = besideCrate ? 25.0f : 80.0f;
    long long f = 0;
    auto frame = [&] {
        queueMoves(s.dev, f++, radius);
        if (wholeFrame) {
            s.w.frame();
        } else {
            s.dev.applyQueued();
            s.rec->onFrame();
        }
    };
    for (int i = 0; i < 120; ++i) frame();  // every path once, scratch lists warm
    const long long before = bench_alloc::count();
    const long long eventsBefore = s.events;
    for (auto _ : state) frame();
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / n);
    state.counters["events_per_frame"] =
        benchmark::Counter(static_cast<double>(s.events - eventsBefore) / n);
    state.counters["fingers_tracked"] = static_cast<double>(s.rec->activeTouches.size());
    state.counters["grabbing"] = s.rec->IsGrabbing() ? 1 : 0;
    // Proof the counter counts: building the scene does allocate.
    state.counters["setup_allocs"] = static_cast<double>(before);
}

void BM_RecognizerFiveFingersSwiping(benchmark::State& state) {
    run(state, false, false);
}
void BM_RecognizerFiveFingersGrabDragging(benchmark::State& state) {
    run(state, true, false);
}
void BM_WholeFrameFiveFingersSwiping(benchmark::State& state) {
    run(state, false, true);
}

// Fingers landing, tapping and lifting in turn: taps pend and resolve, roles pass on.
void BM_RecognizerFingersLandingAndLifting(benchmark::State& state) {
    Scene s(false);
    if (!s.rec) {
        state.SkipWithError("scene did not load");
        return;
    }
    long long f = 0;
    auto frame = [&] {
        // Finger 5 + (f % 4) lands one frame and lifts two frames later.
        const long long k = f++;
        s.dev.queueTouch(5 + static_cast<int>(k % 4), TouchPhase::Began, Vec2(900, 500));
        if (k >= 2)
            s.dev.queueTouch(5 + static_cast<int>((k - 2) % 4), TouchPhase::Ended, Vec2(905, 500));
        s.w.frame();
    };
    for (int i = 0; i < 120; ++i) frame();
    const long long before = bench_alloc::count();
    for (auto _ : state) frame();
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["pending_taps"] = static_cast<double>(s.rec->pendingTaps.size());
}

// The device step alone, to tell the recognizer's share of the figures above.
void BM_DeviceStepFiveFingers(benchmark::State& state) {
    runtime::InputDevices& dev = runtime::inputDevices();
    dev.reset();
    for (int i = 0; i < kFingers; ++i) dev.queueTouch(i, TouchPhase::Began, landing(i));
    dev.applyQueued();
    long long f = 0;
    for (auto _ : state) {
        queueMoves(dev, f++, 80.0f);
        dev.applyQueued();
    }
    dev.reset();
}

BENCHMARK(BM_RecognizerFiveFingersSwiping);
BENCHMARK(BM_RecognizerFiveFingersGrabDragging);
BENCHMARK(BM_WholeFrameFiveFingersSwiping);
BENCHMARK(BM_RecognizerFingersLandingAndLifting);
BENCHMARK(BM_DeviceStepFiveFingers);

}  // namespace

BENCHMARK_MAIN();
