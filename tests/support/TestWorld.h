// A small world for tests: build objects in code or from scene text, step frames or
// seconds, read the log.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "runtime/core/World.h"
#include "runtime/scene/SceneManager.h"

namespace testing_support {

class TestWorld {
  public:
    TestWorld();
    ~TestWorld();

    runtime::World& world() { return *world_; }

    platform::GameObject* object(std::string_view name, platform::GameObject* parent = nullptr);
    template <class T>
    T* add(platform::GameObject* go) {
        return static_cast<T*>(go->addComponent(T::kTypeName));
    }

    // Loads scene JSON text at once, replacing the scene; returns the loader's error.
    std::string load(std::string_view sceneJson, const std::string& file = "test.json");
    platform::GameObject* byId(std::string_view id) { return world_->scenes().objectById(id); }

    void frame(float dt = 1.0f / 60.0f) { world_->frame(dt); }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world_->frame(dt);
    }
    // Runs whole frames of dt until at least `s` seconds of frames have run.
    void seconds(float s, float dt = 1.0f / 60.0f);

    // Log lines written since the world was made.
    std::vector<std::string> logLines() const;
    bool logged(std::string_view fragment) const;

  private:
    std::unique_ptr<runtime::World> world_;
    std::size_t logStart_ = 0;
};

}  // namespace testing_support
