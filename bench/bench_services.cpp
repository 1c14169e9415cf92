// The animation, audio and particle services in a steady frame: 20 animators changing state
// and firing events, 50 audio sources playing (with one-shots coming and going) and a few
// particle systems, and the camera rig: a state-driven rig on one of the animators picks one
// of three shaking, following virtual cameras and the brain blends the main camera between
// them. The counter allocs_per_frame should stay at 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/CameraRig.h"
#include "platform/Particles.h"
#include "platform/Registry.h"
#include "runtime/animation/Animator.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/World.h"

namespace {

const char* kController = R"({"version":1,
  "parameters":[{"name":"run","type":"bool"},{"name":"speed","type":"float"},{"name":"hit","type":"trigger"}],
  "layers":[{"name":"Base","states":[
    {"name":"idle","clip":{"length":0.5,"loop":true,"events":[{"time":0.1,"op":"Step"}]},
     "transitions":[{"to":"run","duration":0.1,"conditions":[{"param":"run","mode":"true"}]}]},
    {"name":"run","clip":{"length":0.4,"loop":true,"events":[{"time":0.1,"op":"Step"},{"time":0.3,"op":"Step"}],
       "rootMotion":[{"time":0,"position":[0,0,0]},{"time":0.4,"position":[0,0,1]}]},
     "transitions":[{"to":"idle","duration":0.1,"conditions":[{"param":"run","mode":"false"}]}]},
    {"name":"hurt","clip":{"length":0.3,"events":[{"time":0.2,"op":"Hurt","arg":2}]},
     "transitions":[{"to":"idle","hasExitTime":true,"exitTime":1,"duration":0.05}]}],
   "anyState":[{"to":"hurt","duration":0.05,"conditions":[{"param":"hit"}]}]},
   {"name":"Arms","weight":0.5,"states":[{"name":"swing","clip":{"length":0.25,"loop":true,
     "events":[{"time":0.2,"op":"Step"}]}}]}]})";

// Drives one animator and one source the way game code would, without allocating.
class ServiceDriver : public platform::Behaviour {
    SL_TYPE(ServiceDriver)
  public:
    int steps = 0;
    int hurts = 0;
    int frame = 0;
    int phase = 0;
    const platform::AudioClip* shot = nullptr;
    void Step() { ++steps; }
    void Hurt(int n) { hurts += n; }
    void onFrame() override {
        ++frame;
        auto* a = getComponent<platform::Animator>();
        auto* s = getComponent<platform::AudioSource>();
        if ((frame + phase) % 40 == 0) a->setBool(runId, !a->getBool(runId));
        if ((frame + phase) % 97 == 0) a->setTrigger(hitId);
        a->setFloat(speedId, static_cast<float>(frame % 10) * 0.1f);
        if ((frame + phase) % 30 == 0) s->playOneShot(shot, 0.5f);
        if ((frame + phase) % 200 == 0) s->play();
    }
    static constexpr int runId = platform::Animator::hash("run");
    static constexpr int hitId = platform::Animator::hash("hit");
    static constexpr int speedId = platform::Animator::hash("speed");
};
void ServiceDriver::describe(platform::TypeBuilder& t) {
    t.field("steps", &ServiceDriver::steps)
        .op("Step", &ServiceDriver::Step)
        .op("Hurt", &ServiceDriver::Hurt);
}
SL_REGISTER(ServiceDriver)

std::unique_ptr<platform::AudioClip> makeClip(const char* name, float seconds) {
    auto c = std::make_unique<platform::AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<std::size_t>(seconds * platform::AudioClip::kSampleRate), 0.1f);
    return c;
}

void BM_SteadyServicesFrame(benchmark::State& state) {
    std::string err;
    auto ctl = runtime::AnimatorController::parse("bench.json", kController, err);
    auto loopClip = makeClip("loop", 1.5f);
    auto shotClip = makeClip("shot", 0.3f);
    std::string mixErr;
    runtime::World w;
    std::vector<ServiceDriver*> drivers;
    for (int i = 0; i < 50; ++i) {
        platform::GameObject* go = w.createObject("unit" + std::to_string(i), nullptr);
        auto* src = static_cast<platform::AudioSource*>(go->addComponent("AudioSource"));
        src->clip.ptr = loopClip.get();
        src->loop = i % 2 == 0;
        src->outputGroup = "SFX";
        src->play();
        if (i < 20) {
            auto* a = static_cast<runtime::AnimatorComponent*>(go->addComponent("Animator"));
            a->controller.ptr = ctl.get();
            a->tick(0);  // binds now (and keeps the animator's object file in this program's link)
            auto* d = static_cast<ServiceDriver*>(go->addComponent("ServiceDriver"));
            d->shot = shotClip.get();
            d->phase = i * 7;
            drivers.push_back(d);
        }
        if (i < 5)
            static_cast<platform::ParticleSystem*>(go->addComponent("ParticleSystem"))->play();
    }
    // The rig follows the first unit's animator: idle, run and hurt each show a camera.
    platform::GameObject* rigged = &drivers.front()->gameObject();
    auto* rig =
        static_cast<platform::StateDrivenCamera*>(rigged->addComponent("StateDrivenCamera"));
    rig->defaultBlend = 0.3f;
    const char* shots[] = {"idle", "run", "hurt"};
    for (int i = 0; i < 3; ++i) {
        platform::GameObject* go = w.createObject(std::string("vcam ") + shots[i], nullptr);
        auto* v = static_cast<platform::VirtualCamera*>(go->addComponent("VirtualCamera"));
        v->follow = &drivers[1]->transform();
        v->followOffset = {static_cast<float>(i), 2, -10};
        v->damping = 0.2f;
        v->noiseProfile.octaves = {{1.5f, {0.2f, 0.2f, 0}, {0.5f, 0.5f, 0.2f}}};
        rig->instructions.push_back({shots[i], v});
    }
    platform::GameObject* cam = w.createObject("Main Camera", nullptr);
    cam->setTag("MainCamera");
    cam->addComponent("Camera");
    cam->addComponent("CameraBrain");
    int cuts = 0;
    const platform::VirtualCamera* live = nullptr;
    auto frameOnce = [&] {
        w.frame(1.0f / 60);
        if (rig->liveChild() != live) live = rig->liveChild(), ++cuts;
    };
    // Warm up: every state, transition, one-shot slot and camera blend has been through its
    // first use.
    for (int i = 0; i < 600; ++i) frameOnce();
    cuts = 0;
    long long frames = 0;
    const long long before = bench_alloc::count();
    for (auto _ : state) {
        frameOnce();
        ++frames;
    }
    const long long allocs = bench_alloc::count() - before;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    int steps = 0;
    for (auto* d : drivers) steps += d->steps;
    state.counters["events_fired"] = steps;
    state.counters["camera_switches"] = cuts;
    state.counters["audio_records"] =
        static_cast<double>(runtime::AudioSystem::current()->history().total());
}
BENCHMARK(BM_SteadyServicesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
