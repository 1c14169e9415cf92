#include "game/enemies/carTrigger.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

Ref<carTrigger> carTrigger::inst;

void carTrigger::describe(TypeBuilder& t) {
    t.field("startCars", &carTrigger::startCars).op("offTrigger", &carTrigger::offTrigger);
}
SL_REGISTER(carTrigger)
static const bool g_carTriggerInst = registerStatic("carTrigger.inst", &carTrigger::inst);

void carTrigger::onCreate() {
    inst = this;
}

// on trigger enter.
void carTrigger::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other)) startCars = true;
}

void carTrigger::offTrigger() {
    if (BoxCollider* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

}  // namespace game
