// The camera rig, string tables and widgets, which run every frame or on every player input:
// the camera step (follow, noise, a state-driven rig switching and blending), string
// look-ups, and slider notifications.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/CameraRig.h"
#include "platform/Localization.h"
#include "platform/UI.h"
#include "runtime/core/World.h"
#include "runtime/localization/StringTables.h"
#include "support/FakeAnimator.h"

namespace {

using namespace platform;

using testing_support::FakeAnimator;

// Eight shaking, following virtual cameras under a rig whose state changes every half second,
// so a blend is nearly always running.
void BM_CameraStepWithRigBlendsAndNoise(benchmark::State& state) {
    runtime::World w;
    GameObject* player = w.createObject("Player", nullptr);
    GameObject* rigObject = w.createObject("Rig", nullptr);
    // A fake animator on the rig's own object, so step() can set the current state by hand without
    // any clips or transitions.
    auto* anim = static_cast<FakeAnimator*>(rigObject->addComponent("FakeAnimator"));
    auto* rig = static_cast<StateDrivenCamera*>(rigObject->addComponent("StateDrivenCamera"));
    const char* states[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) {
        GameObject* go = w.createObject(states[i], nullptr);
        auto* v = static_cast<VirtualCamera*>(go->addComponent("VirtualCamera"));
        v->follow = &player->transform();
        // Each camera stands one unit further along x, from 0 to 7, so every switch has a real
        // distance to blend over.
        v->followOffset = {static_cast<float>(i), 2, -10};
        v->damping = 0.3f;
        v->noiseProfile.octaves = {{1.5f, {0.2f, 0.2f, 0}, {0.5f, 0.5f, 0.2f}},
                                   {6, {0.05f, 0.05f, 0}, {}}};
        // Ties a state name to its camera. step() hashes the same strings, so the names in
        // states[] must serve both.
        rig->instructions.push_back({states[i], v});
    }
    // At 60 frames a second 0.4 s is about 24 frames, out of the 30 between two state changes.
    rig->defaultBlend = 0.4f;
    w.createObject("Main Camera", nullptr)->addComponent("CameraBrain");
    int frame = 0;
    auto step = [&] {
        // Frame 0 selects "a", frame 30 "b", frame 210 "h", and frame 240 comes back to "a".
        if (frame % 30 == 0) anim->state = Animator::hash(states[(frame / 30) % 8]);
        // The target moves on every frame and never turns back, so the damped follow always has a
        // gap to close.
        player->transform().setPosition({frame * 0.01f, 0, 0});
        w.frame(1 / 60.f);
        ++frame;
    };
    // A full round of the eight states takes 240 frames, so 300 also cover the switch from "h"
    // back to "a" before the counter is read.
    for (int i = 0; i < 300; ++i) step();  // warm up
    const long long before = bench_alloc::count();
    long long frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_CameraStepWithRigBlendsAndNoise)->Unit(benchmark::kMicrosecond);

void BM_StringLookUpWithFallback(benchmark::State& state) {
    runtime::localization::StringTables t;
    t.loadLocales(
        R"({"version":1,"locales":[{"code":"en","name":"English"},{"code":"my-MM","name":"Myanmar"}]})",
        "l");
    std::string table = R"({"version":1,"table":"Game_Text","entries":{)";
    // Keys run from tuto_0 to tuto_199, each with an English text only, so no entry has one for
    // my-MM.
    for (int i = 0; i < 200; ++i)
        table += (i ? "," : "") + std::string("\"tuto_") + std::to_string(i) +
                 "\":{\"en\":\"Text " + std::to_string(i) + "\"}";
    table += "}}";
    t.loadTable(table, "t");
    runtime::localization::install(std::move(t));
    Localization::setSelectedLocale("my-MM");  // every look-up falls back to English
    // Read after the tables are built and installed, so the strings made for them don't count
    // towards the look-ups.
    const long long before = bench_alloc::count();
    long long n = 0;
    for (auto _ : state) {
        // Taking the size gives DoNotOptimize a value that depends on the result, so the look-up
        // can't be dropped.
        benchmark::DoNotOptimize(Localization::getString("Game_Text", "tuto_117").size());
        ++n;
    }
    state.counters["allocs_per_lookup"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(n);
}
BENCHMARK(BM_StringLookUpWithFallback);

void BM_SliderDragNotifies(benchmark::State& state) {
    runtime::World w;
    auto* s = static_cast<Slider*>(w.createObject("Slider", nullptr)->addComponent("Slider"));
    // The values set below reach 79.5, so the range has to go up to 80 to hold them.
    s->setMaxValue(80);
    float sum = 0;
    // The listener holds sum by reference and does next to no work, leaving the cost of the
    // notification itself to be measured.
    s->onValueChanged.add([&](float v) { sum += v; });
    const long long before = bench_alloc::count();
    long long n = 0;
    for (auto _ : state) {
        // Runs 0.5, 1.5 and so on to 79.5, then starts again at 0.5, so no call repeats the value
        // set just before it.
        s->setValue(static_cast<float>(n % 80) + 0.5f);
        ++n;
    }
    // Makes sum observable, so the additions in the listener can't be optimised away.
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_set"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(n);
}
BENCHMARK(BM_SliderDragNotifies);

}  // namespace

BENCHMARK_MAIN();
