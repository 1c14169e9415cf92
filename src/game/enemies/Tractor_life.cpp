#include "game/enemies/Tractor_life.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

void Tractor_life::describe(TypeBuilder& t) {
    t.field("pointA", &Tractor_life::pointA)
        .field("pointB", &Tractor_life::pointB)
        .field("targeted_pt_a", &Tractor_life::targeted_pt_a)
        .field("targeted_pt_b", &Tractor_life::targeted_pt_b)
        .field("tractor", &Tractor_life::tractor);
}
SL_REGISTER(Tractor_life)

void Tractor_life::onFirstFrame() {
    tractor = getComponent<NavigationAgent>();
    targeted_pt_b = true;
    if (!tractor) DebugManager::LogError("Tractor_life: no navigation agent on the tractor", this);
    if (!pointA || !pointB) DebugManager::LogError("Tractor_life: no point A or point B set", this);
}

void Tractor_life::onFrame() {
    if (!tractor || !pointA || !pointB) return;
    tractor->setDestination(targeted_pt_b ? pointB->position() : pointA->position());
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
