// The gun in steady play: a shot every quarter second with 20 bullets flying at once
// through open space (each back in the pool after its 5 s), and a fast fire into a robot
// and a wall (each bullet back 2 s or 0.3 s after its hit). Time per frame and heap
// allocations per steady frame, the physics engine's own allocations included (target 0).
//
//   build/release/bench_weapons --benchmark_counters_tabular=true
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "game/enemies/robotController.h"
#include "game/links/gameLinks.h"
#include "game/weapons/BulletPool.h"
#include "game/weapons/gunSc.h"
#include "game/weapons/weaponSwap.h"
#include "support/TestWorld.h"

namespace {

void* countedBulletAlloc(std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}
const bool g_bulletCounted = (btAlignedAllocSetCustom(countedBulletAlloc, bulletFree), true);

struct Manager : game::GameManagerLink {
    int kills = 0;
    bool owns = true;
    int& killCount() override { return kills; }
    bool& ownsWeapons() override { return owns; }
    bool isPaused() const override { return false; }
};

// The gun out at the muzzle height of the player's hand, facing +z; a robot and a wall
// across the lane when `targets`.
std::string scene(bool targets) {
    std::string s = R"({"version": 1, "objects": [
  {"id": "ground", "name": "Ground", "transform": {"position": [0, -0.5, 20]},
   "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 60]}}]},
  {"id": "player", "name": "Player", "components": [
    {"type": "weaponSwap", "fields": {"gun": {"ref": "gun"}, "weaponIndex": 2}}],
   "children": [
    {"id": "gun", "name": "Gun", "transform": {"position": [0.4, 0.9, 0.4]}, "components": [
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "attachSound", "fields": {"clip": "sounds/shot.json",
                                         "source": {"ref": "gun", "component": "AudioSource"}}},
      {"type": "gunSc", "fields": {"bulletPrefab": {"ref": "bullet"}, "force": 1.0,
         "gunTransform": {"ref": "muzzle", "component": "Transform"},
         "sound": {"ref": "gun", "component": "attachSound"},
         "flash": {"ref": "flash", "component": "ParticleSystem"}}}],
     "children": [{"id": "muzzle", "name": "Muzzle", "transform": {"position": [0, 0, 0.6]},
                   "children": [{"id": "flash", "name": "Flash", "components": [
                     {"type": "ParticleSystem", "fields": {"playOnAwake": false, "rate": 120,
                       "lifetime": 0.08, "maxParticles": 20}}]}]}]}]})";
    if (targets)
        s += R"(,
  {"id": "robot", "name": "Robot", "tag": "Robot", "transform": {"position": [0.4, 1, 5]},
   "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 1]}},
                  {"type": "RigidBody", "fields": {"mass": 500, "useGravity": false,
                                                   "constraints": 63}},
                  {"type": "robotController", "fields": {"blood": 1e6}}, {"type": "RobotHitGlow"}]})";
    s += R"(],
 "templates": [
  {"id": "bullet", "name": "Bullet", "tag": "bullet", "components": [
    {"type": "SphereCollider", "fields": {"radius": 0.06}},
    {"type": "RigidBody", "fields": {"mass": 0.05, "useGravity": false}},
    {"type": "bulletSc", "fields": {"sparkle": {"ref": "sparks", "component": "ParticleSystem"}}}],
   "children": [{"id": "sparks", "name": "Sparks", "components": [
     {"type": "ParticleSystem", "fields": {"playOnAwake": false, "rate": 80, "lifetime": 0.25,
                                           "maxParticles": 40}}]}]}]})";
    return s;
}

int inFlight() {
    int n = 0;
    for (auto& b : game::BulletPool::inst->allBullets) n += b && b->activeSelf();
    return n;
}

void run(benchmark::State& state, bool targets, int framesPerShot) {
    Manager manager;
    game::gameLinks::manager = &manager;
    testing_support::TestWorld tw;
    std::string err = tw.load(scene(targets), "bench_weapons.json");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* gun = tw.byId("gun")->getComponent<game::gunSc>();
    int frame = 0;
    auto step = [&] {
        if (frame % framesPerShot == 0 && frame > 2) gun->Shoot();
        tw.frame();
        ++frame;
    };
    // Twelve seconds first: the pool has grown to what this rate of fire needs.
    for (int i = 0; i < 720; ++i) step();
    game::robotController* robot = nullptr;
    if (targets) robot = tw.byId("robot")->getComponent<game::robotController>();
    const float bloodBefore = robot ? robot->blood : 0;
    const long long before = bench_alloc::count();
    long long flying = 0;
    for (auto _ : state) {
        step();
        flying += inFlight();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench_alloc::count() - before) / n;
    state.counters["bullets_in_flight"] = static_cast<double>(flying) / n;
    // What ran: robot hits over the measured frames (a shot every 6 frames hits once).
    if (robot) state.counters["robot_hits"] = (bloodBefore - robot->blood) / 10;
    state.counters["pool_size"] = static_cast<double>(game::BulletPool::inst->allBullets.size());
    game::gameLinks::manager = nullptr;
}

// One shot every 15 frames, nothing in the way: 20 bullets in the air at any time.
void BM_GunTwentyInFlight(benchmark::State& state) {
    run(state, false, 15);
}
// One shot every 6 frames into a robot 4.6 m ahead: hits, glows, returns 2 s later.
void BM_GunFiringIntoARobot(benchmark::State& state) {
    run(state, true, 6);
}

BENCHMARK(BM_GunTwentyInFlight)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GunFiringIntoARobot)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
