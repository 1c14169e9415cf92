// The first level's camera set-up live: the state-driven rig with its five virtual cameras
// and calm noise, the camera volumes and the fog clearing crossed by a stand-in player
// walking up and down the lane, the shake switched on and off, the screen flash fired, and a
// health bar following a stand-in robot. Time per frame and heap allocations per steady
// frame (target 0).
//
//   build/release/bench_level --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "game/level/FlashController.h"
#include "game/level/camShaker.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

// What the health bar reads of a robot: its registered "blood".
class benchRobot : public platform::Behaviour {
    SL_TYPE(benchRobot)
  public:
    float blood = 10;
};
void benchRobot::describe(platform::TypeBuilder& t) {
    t.field("blood", &benchRobot::blood);
}
const bool kBenchRobot = platform::registerComponentType<benchRobot>();

constexpr const char* kScene = R"({"version": 1, "objects": [
  {"id": "player", "name": "Player", "tag": "Player", "layer": "Default",
   "transform": {"position": [0, 1, 0]},
   "components": [{"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}},
                  {"type": "CapsuleCollider"}]},
  {"id": "main", "name": "Main Camera", "tag": "MainCamera",
   "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"id": "robot", "name": "Robot", "components": [{"type": "benchRobot"}]},
  {"id": "bar", "name": "RobotBar", "components": [
    {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 10}},
    {"type": "bloodUIScript", "fields": {"Blood": {"ref": "bar", "component": "Slider"},
                                         "cont": {"ref": "robot", "component": "benchRobot"}}}]},
  {"import": "levels/cameras_chapter1.json"}]})";

void BM_LevelCamerasFrame(benchmark::State& state) {
    testing_support::TestWorld tw;
    std::string err = tw.load(kScene, "bench_level.json");
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    platform::RigidBody* body = tw.byId("player")->getComponent<platform::RigidBody>();
    platform::Animator* rig = tw.byId("stateDrivenCamera")->getComponent<platform::Animator>();
    auto* robot = tw.byId("robot")->getComponent<benchRobot>();
    int frame = 0;
    int stateChanges = 0;
    int lastState = 0;
    // Up and down the lane between z -2 and 46 at 6 m/s, through every volume.
    auto step = [&] {
        const int lap = frame % 960;
        const float z = -2 + 0.1f * static_cast<float>(lap < 480 ? lap : 960 - lap);
        body->movePosition({0, 1, z});
        if (frame % 30 == 0) game::camShaker::inst->VoltShake();
        if (frame % 30 == 15) game::camShaker::inst->cam_normal();
        if (frame % 45 == 0) game::FlashController::instance->playFlash();
        robot->blood = static_cast<float>(10 - frame % 11);
        tw.frame();
        const int now = rig->currentStateId();
        if (now != lastState) ++stateChanges;
        lastState = now;
        ++frame;
    };
    // A full lap first, so every profile, routine and trigger pair has been met once.
    for (int i = 0; i < 1000; ++i) step();
    stateChanges = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) step();
    const long long allocs = bench_alloc::count() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    // What ran: view changes on the rig over the measured frames (0 would mean the volumes
    // were never crossed).
    state.counters["view_changes"] = stateChanges;
}
// 1920 frames: two laps of the lane.
BENCHMARK(BM_LevelCamerasFrame)->Iterations(1920)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
