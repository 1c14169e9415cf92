// The engine core: hook dispatch against a plain loop, allocations of a steady frame that
// schedules delayed calls and routines, and loading a large scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "AllocCounter.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "runtime/core/World.h"
#include "runtime/scene/SceneManager.h"

namespace {

class Ticker : public platform::Behaviour {
    SL_TYPE(Ticker)
  public:
    int n = 0;
    void onPhysicsStep() override { ++n; }
    void onFrame() override { ++n; }
};
void Ticker::describe(platform::TypeBuilder& t) {
    t.field("n", &Ticker::n);
}
SL_REGISTER(Ticker)

constexpr int kBehaviours = 10000;

// One frame of 1/50 s so that each frame runs exactly one physics step and one frame hook.
void BM_FrameOfTenThousandBehaviours(benchmark::State& state) {
    runtime::World w;
    w.clock().fixedDeltaTime = 0.02f;
    for (int i = 0; i < kBehaviours; ++i) w.createObject("t", nullptr)->addComponent("Ticker");
    w.frame(0.02f);
    for (auto _ : state) w.frame(0.02f);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_FrameOfTenThousandBehaviours)->Unit(benchmark::kMicrosecond);

// The same objects called through a plain loop of virtual calls: what the dispatch costs
// on top of the calls themselves.
void BM_PlainVirtualLoop(benchmark::State& state) {
    runtime::World w;
    std::vector<platform::Behaviour*> objs;
    for (int i = 0; i < kBehaviours; ++i)
        objs.push_back(static_cast<platform::Behaviour*>(
            w.createObject("t", nullptr)->addComponent("Ticker")));
    for (auto _ : state) {
        for (auto* o : objs) o->onPhysicsStep();
        for (auto* o : objs) o->onFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

class Busy : public platform::Behaviour {
    SL_TYPE(Busy)
  public:
    int calls = 0;
    int steps = 0;
    void onFrame() override {
        // Every frame: a delayed call and a short routine, both of which finish soon.
        callLater("tick", 0.05f);
        startRoutine(shortRoutine());
    }
    void tick() { ++calls; }
    platform::Routine shortRoutine() {
        ++steps;
        co_await platform::nextFrame();
        ++steps;
        co_await platform::seconds(0.03f);
        ++steps;
        co_await platform::nextPhysicsStep();
        ++steps;
    }
};
void Busy::describe(platform::TypeBuilder& t) {
    t.op("tick", &Busy::tick);
}
SL_REGISTER(Busy)

void BM_SteadyFrameWithCallsAndRoutines(benchmark::State& state) {
    runtime::World w;
    for (int i = 0; i < 200; ++i) w.createObject("b", nullptr)->addComponent("Busy");
    for (int i = 0; i < 120; ++i) w.frame(1 / 60.f);  // warm up: pools and queues reach size
    long long before = bench_alloc::count();
    long long frames = 0;
    for (auto _ : state) {
        w.frame(1 / 60.f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFrameWithCallsAndRoutines)->Unit(benchmark::kMicrosecond);

std::string bigScene(int objects) {
    std::ostringstream s;
    s << R"({"version":1,"name":"big","objects":[)";
    for (int i = 0; i < objects; ++i) {
        if (i) s << ",";
        s << R"({"id":"o)" << i << R"(","name":"Object )" << i << R"(","tag":"box",)"
          << R"("transform":{"position":[)" << i << R"(,0,1],"rotation":[0,90,0]},)"
          << R"("components":[{"type":"Ticker","fields":{"n":)" << i << "}}]";
        if (i % 10 == 0) s << R"(,"children":[{"name":"Child","transform":{"position":[0,1,0]}}])";
        s << "}";
    }
    s << "]}";
    return s.str();
}

void BM_LoadSceneOf2000Objects(benchmark::State& state) {
    runtime::World w;
    std::string text = bigScene(2000);
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = bench_alloc::count();
        std::string e = w.scenes().loadTextNow(text, "big.json");
        allocs += bench_alloc::count() - before;
        if (!e.empty()) state.SkipWithError(e.c_str());
        w.frame(1 / 60.f);  // releases the previous copy, as a real load's frame would
    }
    state.counters["allocs_per_load"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
