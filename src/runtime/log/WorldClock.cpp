// Stamps log lines with the current world's frame count and game time. Installed at start
// on the main thread; it looks the world up on every line, so it follows worlds as they
// come and go (the game's, or one per test) and reads 0/0 while there is none.
#include "runtime/core/World.h"
#include "runtime/log/Logger.h"

namespace runtime {

Logger::Clock Logger::worldClock() {
    return []() -> std::pair<int, double> {
        const World* w = World::currentOrNull();
        if (!w) return {0, 0.0};
        return {w->clock().frameCount, w->clock().time};
    };
}

namespace {
const bool installed = [] {
    Logger::setClock(Logger::worldClock());
    return true;
}();
}  // namespace

}  // namespace runtime
