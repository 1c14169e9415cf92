// Components that record what the engine does to them.
#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace probes {

// Every hook appends "<object>:<hook>" to this journal.
std::vector<std::string>& journal();

class Recorder : public platform::Behaviour {
    SL_TYPE(Recorder)
  public:
    int value = 0;
    float speed = 0;
    std::string label;
    platform::Ref<platform::GameObject> target;
    platform::Ref<Recorder> peer;
    std::vector<platform::Ref<platform::GameObject>> targets;

    int physicsSteps = 0;
    int frames = 0;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onPhysicsStep() override { ++physicsSteps; }
    void onFrame() override { ++frames; }
    void onLateFrame() override {}
    void onDestroy() override { note("destroy"); }

    void ping() { note("ping"); }
    void note(const char* what);
};

// A behaviour with no per-frame hooks, for order and lookup tests.
class Plain : public platform::Behaviour {
    SL_TYPE(Plain)
  public:
    float weight = 1;
};

}  // namespace probes
