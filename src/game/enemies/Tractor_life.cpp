/*
 * Steers the agent to one of two points, chosen by targeted_pt_b, and flips that choice on
 * arrival.
 */
#include "game/enemies/Tractor_life.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

SL_DESCRIBE(Tractor_life, SL_FIELDS(pointA, pointB, targeted_pt_a, targeted_pt_b, tractor))

void Tractor_life::onFirstFrame() {
    tractor = getComponent<NavigationAgent>();
    targeted_pt_b = true;
    if (!tractor) DebugManager::LogError("Tractor_life: no navigation agent on the tractor", this);
    if (!pointA || !pointB) DebugManager::LogError("Tractor_life: no point A or point B set", this);
}

void Tractor_life::onFrame() {
    if (!tractor || !pointA || !pointB) return;
    // Set again each frame, so a point that moves is followed.
    tractor->setDestination(targeted_pt_b ? pointB->position() : pointA->position());
    // With 0.05 left on the way to B the flags flip, and the next frame heads for A.
    if (tractor->remainingDistance() < 0.1f) {
        if (targeted_pt_b) {
            targeted_pt_a = true;
            targeted_pt_b = false;
        } else {
            targeted_pt_a = false;
            targeted_pt_b = true;
        }
    }
}

}  // namespace game
