// The engine's world: objects, the frame loop, the clock, scheduling, scenes and systems.
// One world is current at a time (the game, or a test's TestWorld).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "runtime/core/System.h"

namespace runtime {

class Scheduler;
class SceneManager;

struct Clock {
    double time = 0;          // game time
    float deltaTime = 0;      // game time of this frame
    double unscaledTime = 0;  // real time since the world started (headless: frames x step)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame feeds physics only this much
    int frameCount = 0;
    int targetFrameRate = 60;
    double accumulator = 0;
    double fixedTime = 0;
    bool inPhysicsStep = false;
    int physicsSteps = 0;  // physics steps the last frame ran
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();

    // Runs one frame of `realDelta` unscaled seconds (the headless driver passes
    // 1/targetFrameRate).
    void frame(float realDelta);
    // Frame step 1 hook: the driver applies devices and scripted events here.
    std::function<void()> onApplyInput;

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    SceneManager& scenes() { return *scenes_; }

    template <class S>
    S* system() const {
        for (const auto& e : systems_)
            if (e.type == typeid(S)) return static_cast<S*>(e.system.get());
        return nullptr;
    }

    // Every object not yet destroyed, templates included, in creation order.
    const std::vector<platform::GameObject*>& objects() const { return objects_; }

    // Object creation (used by the scene loader, instantiate and tests).
    platform::GameObject* createObject(std::string name, platform::Transform* parent,
                                       bool isTemplate = false);
    // Adds a component of a registered type. With runHooks false the caller (the scene
    // loader) runs them later through awaken().
    platform::Component* addComponent(platform::GameObject& go, const platform::TypeInfo& type,
                                      bool runHooks = true);
    // Runs onCreate/onEnable for a freshly built hierarchy, in creation order.
    void awaken(platform::GameObject& root);

    void destroyObject(platform::GameObject* go);
    void destroyComponent(platform::Component* c);
    void setActive(platform::GameObject& go, bool active);
    void setEnabled(platform::Behaviour& b, bool enabled);
    // A transform changed parent: the subtree's active-in-hierarchy state may change.
    void onReparented(platform::GameObject& go);
    void destroyLater(platform::GameObject* go, float seconds);
    // Marks the object (a root) to survive scene loads.
    void keepOnLoad(platform::GameObject& go);

    // Quit request (Application::quit): the driver ends the run after this frame.
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }
    void runQuitHooks();
    // Systems learn that a scene finished loading (its hooks have run).
    void notifySceneLoaded();
    bool cursorLocked = false;
    int screenWidth = 1280;
    int screenHeight = 720;
    bool mobilePlatform = false;

    // Main-thread queue (any thread may post).
    void post(std::function<void()> work);

    // For the benchmarks: number of behaviours that receive each hook.
    std::size_t hookCount(std::uint32_t hookBit) const;

  private:
    friend class SceneManager;
    friend class WorldAccess;
    struct SystemEntry {
        std::type_index type;
        int priority;
        std::unique_ptr<System> system;
    };

    void drainPosted();
    void runFirstFrames();
    void runPhysicsSteps();
    void releaseDestroyed();
    template <class F>
    void dispatch(int list, F&& call);
    // Hook lists, one per per-frame hook kind.
    enum HookList : int { kPhysics = 0, kFrame, kLate, kHookListCount };
    void updateHierarchy(platform::GameObject& go, bool parentActive);
    void enableComponent(platform::Behaviour& b);
    void disableComponent(platform::Behaviour& b);
    void destroyTree(platform::GameObject& go);
    void retireComponent(platform::Component& c);

    Clock clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<SystemEntry> systems_;
    std::vector<platform::GameObject*> objects_;
    std::vector<platform::Behaviour*> hookLists_[kHookListCount];
    // Per hook list, the behaviours that run, in list order, with their place in the list:
    // a pass calls them without looking at each one's flags. Rebuilt when any behaviour
    // starts or stops running (runnableEpoch_ moves on).
    struct Runnable {
        platform::Behaviour* behaviour;
        std::size_t at;
    };
    std::vector<Runnable> runnable_[kHookListCount];
    std::uint64_t runnableEpoch_ = 1;
    std::uint64_t runnableBuilt_[kHookListCount] = {};
    std::vector<platform::Behaviour*> pendingFirstFrame_;
    std::vector<platform::Object*> toRelease_;
    struct LaterDestroy {
        double due;
        platform::Ref<platform::GameObject> target;
    };
    std::vector<LaterDestroy> laterDestroys_;
    bool listsDirty_ = false;
    struct Posted;
    std::unique_ptr<Posted> posted_;
    std::uint64_t nextSeq_ = 1;
    bool quitRequested_ = false;
    World* previous_ = nullptr;
};

}  // namespace runtime
