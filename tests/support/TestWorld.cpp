/*
 * Drives a runtime world for tests: objects, scene text and frames go to the world it owns, while
 * log queries go to the logger through static calls.
 */
#include "support/TestWorld.h"

#include "runtime/log/Logger.h"

namespace testing_support {

TestWorld::TestWorld() : world_(std::make_unique<runtime::World>()) {
    // The world is already built here, so lines logged during its construction are dropped along
    // with earlier ones.
    runtime::Logger::clear();
}

TestWorld::~TestWorld() = default;

platform::GameObject* TestWorld::object(std::string_view name, platform::GameObject* parent) {
    return world_->createObject(std::string(name), parent ? &parent->transform() : nullptr);
}

std::string TestWorld::load(std::string_view sceneJson, const std::string& file) {
    return world_->scenes().loadTextNow(sceneJson, file);
}

void TestWorld::seconds(float s, float dt) {
    // Rounds to the nearest whole frame: 1 s at a dt of 0.25 gives 4.5, cut to 4. A zero or tiny s
    // still runs one frame.
    int n = static_cast<int>(s / dt + 0.5f);
    frames(n < 1 ? 1 : n, dt);
}

std::vector<std::string> TestWorld::logLines() const {
    return runtime::Logger::lines();
}

bool TestWorld::logged(std::string_view fragment) const {
    for (const auto& l : logLines())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace testing_support
