// Navigation: ten agents on a level-sized mesh (a 400 m side-on course of floor segments,
// steps, gaps bridged by planks and obstacles), patrolling between points or chasing a moving
// target that makes them plan anew every frame; the cost of building that mesh; and the game
// scene's mesh built at load against opened from its bake.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "AllocCounter.h"
#include "GameScene.h"
#include "platform/Navigation.h"
#include "runtime/core/World.h"
#include "runtime/navigation/NavBake.h"
#include "runtime/navigation/NavigationSystem.h"

namespace {

using platform::Vec3;

constexpr int kAgents = 10;
constexpr float kDt = 1.0f / 60;
constexpr float kLength = 400;

void addBox(runtime::World& w, bool walkable, Vec3 center, Vec3 size) {
    platform::GameObject* go = w.createObject(walkable ? "Floor" : "Crate", nullptr);
    go->transform().setPosition(center);
    if (walkable) {
        auto* c = static_cast<platform::NavWalkable*>(go->addComponent("NavWalkable"));
        c->size = size;
    } else {
        auto* c = static_cast<platform::NavObstacle*>(go->addComponent("NavObstacle"));
        c->size = size;
    }
}

// Segments 10 m long and 12 m deep, each a little higher or lower than the last (steps the
// agents can climb), with a crate on every other one.
void buildLevel(runtime::World& w) {
    for (int i = 0; i < static_cast<int>(kLength / 10); ++i) {
        const float x = i * 10.0f + 5;
        const float top = (i % 4 == 1) ? 0.3f : 0.0f;
        addBox(w, true, {x, top - 0.5f, 0}, {10.02f, 1, 12});
        if (i % 2 == 0)
            addBox(w, false, {x, top + 0.75f, (i % 4 == 0) ? 2.0f : -2.0f}, {2, 1.5f, 3});
    }
}

struct Level {
    runtime::World world;
    runtime::NavigationSystem* nav = nullptr;
    std::vector<platform::NavigationAgent*> agents;
    std::vector<int> heading;
    Level() {
        buildLevel(world);
        nav = world.system<runtime::NavigationSystem>();
        platform::Navigation::rebuild();
        for (int i = 0; i < kAgents; ++i) {
            platform::GameObject* go = world.createObject("Agent", nullptr);
            go->transform().setPosition({20.0f + i * 36.0f, 0, (i % 3 - 1) * 3.0f});
            auto* a = static_cast<platform::NavigationAgent*>(go->addComponent("NavigationAgent"));
            a->speed = 7;
            agents.push_back(a);
            heading.push_back(i % 2);
        }
    }
    // Agents walking at the end of the run: shows the loop measured real movement.
    double moving() const {
        int n = 0;
        for (auto* a : agents) n += a->velocity().magnitude() > 0.5f;
        return n;
    }
    Vec3 end(int i, int which) const {
        const float x = which ? kLength - 5 : 5;
        return {x, 0, (i % 3 - 1) * 4.0f};
    }
};

// Shuttle between the two ends of the course, turning back on arrival.
void BM_TenAgentsPatrolling(benchmark::State& state) {
    Level lv;
    for (int i = 0; i < kAgents; ++i) lv.agents[i]->setDestination(lv.end(i, lv.heading[i]));
    auto tick = [&] {
        for (int i = 0; i < kAgents; ++i) {
            auto* a = lv.agents[static_cast<std::size_t>(i)];
            if (a->remainingDistance() < 0.1f) {
                lv.heading[static_cast<std::size_t>(i)] ^= 1;
                a->setDestination(lv.end(i, lv.heading[static_cast<std::size_t>(i)]));
            }
        }
        lv.nav->update(lv.world, kDt);
    };
    for (int i = 0; i < 120; ++i) tick();  // warm up: scratch buffers reach their size
    const long long before = bench_alloc::count();
    for (auto _ : state) tick();
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(bench_alloc::count() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["agents"] = kAgents;
    state.counters["moving"] = lv.moving();
}
BENCHMARK(BM_TenAgentsPatrolling)->Unit(benchmark::kMicrosecond);

// Every agent is sent each frame to a target that keeps moving, so every update plans ten
// paths of up to 100 m.
void BM_TenAgentsChasing(benchmark::State& state) {
    Level lv;
    float t = 0;
    auto tick = [&] {
        t += kDt;
        for (int i = 0; i < kAgents; ++i) {
            const float x = 200 + 150 * std::sin(0.2f * t + static_cast<float>(i));
            lv.agents[static_cast<std::size_t>(i)]->setDestination({x, 0, 3 * std::cos(t)});
        }
        lv.nav->update(lv.world, kDt);
    };
    for (int i = 0; i < 120; ++i) tick();
    const long long before = bench_alloc::count();
    for (auto _ : state) tick();
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(bench_alloc::count() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["agents"] = kAgents;
    state.counters["moving"] = lv.moving();
}
BENCHMARK(BM_TenAgentsChasing)->Unit(benchmark::kMicrosecond);

void BM_BuildLevelMesh(benchmark::State& state) {
    runtime::World w;
    buildLevel(w);
    auto* nav = w.system<runtime::NavigationSystem>();
    for (auto _ : state) {
        nav->rebuild(w);
        benchmark::DoNotOptimize(nav->mesh().stats().polygons);
    }
    state.counters["polygons"] = nav->mesh().stats().polygons;
}
BENCHMARK(BM_BuildLevelMesh)->Unit(benchmark::kMillisecond);

// The game scene's mesh as its load makes it: the boxes gathered and the mesh built (0), or
// the same boxes hashed and the mesh opened from its bake (1).
void BM_GameSceneMesh(benchmark::State& state) {
    testing_support::TestWorld tw;
    if (std::string e = bench_scene::loadGameScene(tw, "[0, -0.1, 0]"); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    runtime::World& w = tw.world();
    auto* nav = w.system<runtime::NavigationSystem>();
    const std::string bake =
        (std::filesystem::temp_directory_path() / "sidelane-bench-game.navbake").string();
    if (std::string e = runtime::writeNavBake(bake, nav->inputHash(), nav->mesh().data());
        !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    const bool baked = state.range(0) == 1;
    for (auto _ : state) {
        nav->rebuild(w, baked ? bake : std::string());
        benchmark::DoNotOptimize(nav->mesh().stats().polygons);
    }
    if (nav->meshBaked() != baked) state.SkipWithError("the bake was not opened");
    state.counters["polygons"] = nav->mesh().stats().polygons;
    std::filesystem::remove(bake);
}
BENCHMARK(BM_GameSceneMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
