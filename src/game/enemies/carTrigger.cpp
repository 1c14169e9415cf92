/*
 * Latches startCars when the player enters; each carAI polls it through inst, so no car has to be
 * registered here.
 */
#include "game/enemies/carTrigger.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(carTrigger, inst)

SL_DESCRIBE(carTrigger, SL_FIELDS(startCars) SL_OPS(offTrigger))

void carTrigger::onCreate() {
    platform::claimInstance(inst, *this);
}

// on trigger enter.
void carTrigger::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other)) startCars = true;
}

void carTrigger::offTrigger() {
    // Disabling the box leaves startCars as it is.
    if (BoxCollider* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

}  // namespace game
