#include "game/enemies/OpGuardLife.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

namespace {
constexpr int kWalk = Animator::hash("walk");
}

SL_DESCRIBE(OpGuardLife, SL_FIELDS(animator, agent, points, desPoint) SL_OPS(gotoNextPoint))

void OpGuardLife::onFirstFrame() {
    animator = getComponent<Animator>();
    agent = getComponent<NavigationAgent>();
    if (agent)
        agent->autoBraking = false;
    else
        DebugManager::LogError("OpGuardLife: no navigation agent on the guard", this);
}

void OpGuardLife::onFrame() {
    if (animator) animator->setBool(kWalk, true);
    if (agent && !agent->pathPending() && agent->remainingDistance() < 0.5f) gotoNextPoint();
}

void OpGuardLife::gotoNextPoint() {
    if (points.empty() || !agent) return;
    const int n = static_cast<int>(points.size());
    // A start index the level sets past the route begins at its first point; a route point
    // that is gone is passed over rather than walked to.
    if (desPoint < 0 || desPoint >= n) desPoint = 0;
    if (const Transform* p = points[static_cast<std::size_t>(desPoint)])
        agent->setDestination(p->position());
    desPoint = (desPoint + 1) % n;
}

}  // namespace game
