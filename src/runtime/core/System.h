// An engine service that takes part in the frame (physics, animation, audio, navigation,
// camera, UI...). Each service folder registers a factory once; every World creates one
// instance of each registered system, ordered by priority (lower runs first).
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>

namespace runtime {

class World;

class System {
  public:
    virtual ~System() = default;
    // After a scene's objects exist and their onCreate/onEnable hooks ran (nav mesh build).
    virtual void onSceneLoaded(World&) {}
    // Frame step 1, after devices and scripted events were applied.
    virtual void beginFrame(World&) {}
    // Frame step 3, once per physics step, after the onPhysicsStep hooks and the routines
    // waiting for a physics step: advance the simulation and deliver its events.
    virtual void physicsStep(World&, float dt) {}
    // After step 5 (routines and delayed calls), before onLateFrame: animators, agents, audio.
    virtual void update(World&, float dt) {}
    // After step 6 (onLateFrame): camera placement.
    virtual void lateUpdate(World&, float dt) {}
    // After step 7 (releases and scene load).
    virtual void endFrame(World&) {}
    // The world is going away; release what the system holds.
    virtual void shutdown(World&) {}
};

namespace detail {
void registerSystemFactory(std::type_index type, int priority,
                           std::function<std::unique_ptr<System>()> make);
}

template <class S>
bool registerSystem(int priority) {
    detail::registerSystemFactory(typeid(S), priority, [] { return std::make_unique<S>(); });
    return true;
}

// Priorities of the built-in systems.
namespace priority {
constexpr int kInput = 0;
constexpr int kPhysics = 100;
constexpr int kNavigation = 200;
constexpr int kAnimation = 300;
constexpr int kAudio = 400;
constexpr int kUi = 500;
constexpr int kCamera = 600;
constexpr int kAds = 700;
}  // namespace priority

}  // namespace runtime
