#include "game/enemies/carAI.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/carTrigger.h"

using namespace platform;

namespace game {

SL_DESCRIBE(carAI, SL_FIELDS(gatepoint, enterpoint, agent) SL_OPS(enterFunc, destroyFunc))

void carAI::onFirstFrame() {
    agent = getComponent<NavigationAgent>();
    if (!agent) DebugManager::LogError("carAI: no navigation agent on the car", this);
    if (!gatepoint || !enterpoint)
        DebugManager::LogError("carAI: no gate point or enter point set", this);
}

void carAI::onFrame() {
    if (!carTrigger::inst || !carTrigger::inst->startCars || entering_) return;
    if (!agent || !gatepoint) return;
    // Heads for the gate until the enter leg begins. One pending "enterFunc" per car: the
    // car leaves for the enter point 30 s after it first saw the convoy start.
    agent->setDestination(gatepoint->position());
    if (!enterScheduled_) {
        enterScheduled_ = true;
        callLater("enterFunc", 30.0f);
    }
}

void carAI::enterFunc() {
    entering_ = true;
    if (agent && enterpoint) agent->setDestination(enterpoint->position());
    callLater("destroyFunc", 30.0f);
}

void carAI::destroyFunc() {
    destroy(&gameObject());
}

}  // namespace game
