// A frame of the player holding a crate and walking it back and forth: the crate ray, the
// direction detector, the crate lock, the sound animator and the joint. Reports time and heap
// allocations per steady frame (target 0).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "game/player/PushFixture.h"
#include "game/player/pushPullSoundManager.h"

namespace {

void BM_HeldCrateWalkedBackAndForth(benchmark::State& state) {
    testing_support::TestWorld tw;
    push_test::PushRig rig(tw);
    auto soundController =
        push_test::parseController("pushSound.json", push_test::kSoundController);
    platform::GameObject* holder = tw.object("pushSound", rig.player);
    auto* anim = tw.add<runtime::AnimatorComponent>(holder);
    anim->controller.ptr = soundController.get();
    tw.add<game::pushPullSoundManager>(holder)->pushPullSoundAnim = anim;
    rig.step(2);
    rig.probe();
    rig.life->ispullable = true;
    rig.life->pull();

    // Warm up: both directions and a stand once, so every list has its size.
    int frame = 0;
    auto one = [&] {
        const int phase = (frame++ / 40) % 3;  // push, stand, pull
        rig.walk(phase == 0 ? 0.01f : phase == 1 ? 0.0f : -0.01f, 1);
    };
    for (int i = 0; i < 240; ++i) one();

    const long long before = bench_alloc::count();
    long long frames = 0;
    for (auto _ : state) {
        one();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(frames);
    state.counters["pulling"] = rig.life->isPulling ? 1 : 0;
}
BENCHMARK(BM_HeldCrateWalkedBackAndForth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
