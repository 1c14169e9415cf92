// One physics step of a level-sized scene: 300 static boxes, 30 rigid bodies, 10 agents
// patrolling the floor, one character mover walking every step through 20 triggers. Reports
// microseconds per step and heap allocations per steady step (target 0).
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {
std::atomic<long long> g_allocations{0};

// Bullet allocates through its own hooks, not operator new: count those too.
void* countedBulletAlloc(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}
const bool g_bulletCounted = (btAlignedAllocSetCustom(countedBulletAlloc, bulletFree), true);
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using platform::GameObject;
using platform::Vec3;

constexpr float kStep = 1.0f / 60.0f;

struct Level {
    testing_support::TestWorld tw;
    platform::CharacterMover* mover = nullptr;
    std::vector<platform::RigidBody*> bodies;
    std::vector<platform::NavigationAgent*> agents;
    float dir = 1;

    Level() {
        tw.world().clock().fixedDeltaTime = kStep;  // one step per frame
        // A lane of floor tiles with walls, ledges and clutter either side: 300 static boxes.
        for (int i = 0; i < 300; ++i) {
            GameObject* go = tw.object("static");
            float x = static_cast<float>(i / 3) * 2.0f - 100.0f;
            int row = i % 3;
            go->transform().setPosition(
                {x, row == 0 ? -0.5f : 1.5f, row == 1 ? 4.0f : (row == 2 ? -4.0f : 0.0f)});
            tw.add<platform::BoxCollider>(go)->size = row == 0 ? Vec3(2, 1, 8) : Vec3(1.5f, 3, 1);
            if (row == 0) tw.add<platform::NavWalkable>(go)->size = {2.02f, 1, 8};
        }
        for (int i = 0; i < 30; ++i) {
            GameObject* go = tw.object("crate");
            go->transform().setPosition(
                {static_cast<float>(i) * 6.0f - 90.0f, 0.5f + (i % 3), 2.0f});
            tw.add<platform::BoxCollider>(go)->size = {0.8f, 0.8f, 0.8f};
            bodies.push_back(tw.add<platform::RigidBody>(go));
        }
        for (int i = 0; i < 20; ++i) {
            GameObject* go = tw.object("trigger");
            go->transform().setPosition({static_cast<float>(i) * 2.5f - 25.0f, 1.0f, 0.0f});
            auto* c = tw.add<platform::BoxCollider>(go);
            c->size = {1, 2, 2};
            c->isTrigger = true;
        }
        GameObject* player = tw.object("player");
        player->transform().setPosition({-30, 0, 0});
        mover = tw.add<platform::CharacterMover>(player);
        mover->center = {0, 1, 0};
        mover->gravity = {0, -9.81f, 0};
        platform::Navigation::rebuild();
        for (int i = 0; i < 10; ++i) {
            GameObject* go = tw.object("agent");
            go->transform().setPosition({static_cast<float>(i) * 18.0f - 90.0f, 0, -2.5f});
            auto* a = tw.add<platform::NavigationAgent>(go);
            a->speed = 3.5f;
            agents.push_back(a);
        }
        // Settle, then walk the whole way once so every pair and scratch list has been seen.
        for (int i = 0; i < 1300; ++i) step(false);
    }

    void step(bool wake) {
        Vec3 p = mover->transform().position();
        if (p.x > 30) dir = -1;
        if (p.x < -30) dir = 1;
        mover->move({dir * 0.08f, 0, 0});
        // Agents shuttle between the ends of the floor, turning back on arrival.
        for (auto* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 0.5f)
                a->setDestination({a->transform().position().x < 0 ? 90.0f : -90.0f, 0, -2.5f});
        if (wake)
            for (auto* b : bodies) b->wakeUp();
        tw.frame(kStep);
    }
};

void tw_add_bullet(Level& level, GameObject* b) {
    level.tw.add<platform::SphereCollider>(b)->radius = 0.05f;
    auto* rb = level.tw.add<platform::RigidBody>(b);
    rb->mass = 0.05f;
    rb->useGravity = false;
}

void run(benchmark::State& state, bool wake) {
    long long start = g_allocations.load();
    Level level;
    state.counters["setup_allocs"] = static_cast<double>(g_allocations.load() - start);
    for (int i = 0; i < 600; ++i)
        level.step(wake);  // the same warm-up in this variant's own regime
    long long before = g_allocations.load();
    long long steps = 0;
    for (auto _ : state) {
        level.step(wake);
        ++steps;
    }
    long long allocs = g_allocations.load() - before;
    state.counters["allocs_per_step"] =
        steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0;
    int moving = 0;
    for (auto* a : level.agents) moving += a->velocity().magnitude() > 0.5f;
    state.counters["agents_moving"] = moving;
}

// Crates at rest go to sleep, as they do in play.
void BM_PhysicsStepLevel(benchmark::State& state) {
    run(state, false);
}
// Every crate kept awake: the cost of a level where everything moves.
void BM_PhysicsStepAllAwake(benchmark::State& state) {
    run(state, true);
}

// A pooled projectile handed out again: deactivated, moved to the muzzle, reactivated and
// fired, then one step. Reports what that costs beyond a steady step.
void BM_PooledBulletReuse(benchmark::State& state) {
    Level level;
    std::vector<GameObject*> pool;
    for (int i = 0; i < 8; ++i) {
        GameObject* b = level.tw.object("bullet");
        b->transform().setPosition({0, 5.0f + i, -2});
        tw_add_bullet(level, b);
        pool.push_back(b);
    }
    for (int i = 0; i < 60; ++i) level.step(false);
    std::size_t next = 0;
    auto reuse = [&] {
        GameObject* b = pool[next++ % pool.size()];
        b->setActive(false);
        b->transform().setPosition({level.mover->transform().position().x, 1.0f, -2});
        b->setActive(true);
        b->getComponent<platform::RigidBody>()->addForce({0, 0, 0.5f},
                                                         platform::ForceMode::Impulse);
        level.step(false);
    };
    // Warm up: the mover walks its whole lane once with bullets flying, so Bullet's lists
    // have seen their largest sizes.
    for (int i = 0; i < 1500; ++i) reuse();
    long long before = g_allocations.load();
    long long n = 0;
    for (auto _ : state) {
        reuse();
        ++n;
    }
    state.counters["allocs_per_reuse"] =
        n ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(n) : 0;
}

BENCHMARK(BM_PhysicsStepLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PooledBulletReuse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepAllAwake)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
