// A frame of the player running back and forth past everything it can climb: the ledge rays
// over a low wall, the climb sensor and a climbable object's volume, a ledge volume that
// takes it into a hang, and a platform edge that starts a ledge climb, with the delayed calls
// and the routine that bring the mover back. Reports time and heap allocations per steady
// frame (target 0).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "game/player/JLedgeDect.h"
#include "game/player/Life.h"
#include "game/player/PushPullDetector.h"
#include "game/player/climableeObj.h"
#include "game/player/climbDetection.h"
#include "game/player/climbsys.h"
#include "game/player/ledge.h"
#include "game/player/ledgeGrabbing.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::Vec3;

constexpr int kGround = 8;

GameObject* box(testing_support::TestWorld& tw, const char* name, Vec3 pos, Vec3 size, bool trigger,
                int layer = 0) {
    GameObject* go = tw.object(name);
    go->setLayer(layer);
    go->transform().setPosition(pos);
    auto* c = tw.add<platform::BoxCollider>(go);
    c->size = size;
    c->isTrigger = trigger;
    return go;
}

template <class Volume>
void hangVolume(testing_support::TestWorld& tw, Vec3 pos) {
    GameObject* vol = box(tw, "volume", pos, {1, 2, 1}, true);
    GameObject* marker = tw.object("ledge", vol);
    GameObject* point = tw.object("hangPoint", vol);
    point->transform().setLocalPosition({0, -0.6f, 0});
    tw.add<game::ledge>(marker)->positionObj = &point->transform();
    tw.add<Volume>(vol);
}

void BM_RunPastClimbables(benchmark::State& state) {
    testing_support::TestWorld tw;
    tw.world().clock().fixedDeltaTime = 1.0f / 50.0f;
    const platform::LayerMask ground(1u << kGround);

    GameObject* player = tw.object("Player");
    player->setTag("Player");
    auto* rb = tw.add<platform::RigidBody>(player);
    rb->useGravity = false;
    rb->constraints = platform::kFreezeAll;
    auto* hit = tw.add<platform::BoxCollider>(player);
    hit->center = {0, 1, 0};
    hit->size = {0.5f, 2, 0.5f};
    auto* mover = tw.add<platform::CharacterMover>(player);
    mover->center = {0, 1, 0};
    mover->radius = 0.25f;
    auto* life = tw.add<game::Life>(player);
    life->setEnabled(false);  // only the climbing code runs
    life->controller = mover;
    auto marker = [&](const char* name, float y) {
        GameObject* m = tw.object(name, player);
        m->transform().setLocalPosition({0, y, 0});
        return m;
    };
    auto* cs = tw.add<game::climbsys>(player);
    cs->ray1 = marker("ray1", 1.5f);
    cs->ray2 = marker("ray2", 0.5f);
    cs->groundLayer = ground;
    // The edge detector sits at head height, so the edge it meets is within its reach.
    auto* dect = tw.add<game::JLedgeDect>(marker("ledgeDetector", 2.6f));
    dect->cast1 = marker("cast1", 2.6f);
    dect->cast2 = marker("cast2", 3.2f);
    dect->headPosition = marker("head", 2.9f);
    dect->player = player;
    dect->rayLength = 1.0f;
    dect->groundLayer = ground;
    tw.add<game::PushPullDetector>(player)->setEnabled(false);
    GameObject* sensor = marker("sensor", 1.0f);
    auto* sc = tw.add<platform::BoxCollider>(sensor);
    sc->isTrigger = true;
    sc->size = {0.5f, 1, 0.5f};
    tw.add<game::climbDetection>(sensor);

    box(tw, "lowWall", {0, 0.5f, 1.5f}, {2, 1, 2}, false, kGround);
    GameObject* crate = box(tw, "crate", {0, 1, 4}, {1, 2, 1}, true);
    tw.add<game::climableeObj>(crate);
    hangVolume<game::ledgeGrabbing>(tw, {0, 1, 7});
    GameObject* edge = box(tw, "platform", {0, 2.7f, 11}, {2, 0.4f, 2}, false, kGround);
    edge->setTag("platform");

    // Back and forth from -2 to 12, a teleport per frame, a clip's end every so often.
    int frame = 0;
    auto one = [&] {
        const int t = frame++ % 280;
        const float z = t < 140 ? -2 + 0.1f * t : 12 - 0.1f * (t - 140);
        player->transform().setPosition({0, 0, z});
        if (t % 35 == 0) life->climbOffObj();
        tw.frame(1.0f / 50.0f);
    };
    for (int i = 0; i < 560; ++i) one();

    const long long before = bench_alloc::count();
    long long frames = 0, hanging = 0, ledgeClimbing = 0, ledgeAhead = 0, onClimbable = 0;
    for (auto _ : state) {
        one();
        ++frames;
        hanging += life->isHanging;
        ledgeClimbing += life->isLedgeClimbing;
        ledgeAhead += cs->ledgeDetected;
        onClimbable += life->climbDetected;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_alloc::count() - before) / static_cast<double>(frames);
    // Share of frames in each state, to show the run meets them all.
    const double n = static_cast<double>(frames);
    state.counters["hanging"] = static_cast<double>(hanging) / n;
    state.counters["ledge_climbing"] = static_cast<double>(ledgeClimbing) / n;
    state.counters["ledge_ahead"] = static_cast<double>(ledgeAhead) / n;
    state.counters["on_climbable"] = static_cast<double>(onClimbable) / n;
}
BENCHMARK(BM_RunPastClimbables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
