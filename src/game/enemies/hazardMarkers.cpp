#include "game/enemies/hazardMarkers.h"

using namespace platform;

namespace game {

Ref<LmineField> LmineField::inst;

void LmineField::describe(TypeBuilder& t) {
    t.field("startProcess", &LmineField::startProcess);
}
SL_REGISTER(LmineField)
static const bool g_lmineFieldInst = registerStatic("LmineField.inst", &LmineField::inst);

void LmineField::onCreate() {
    inst = this;
}

void LmineFieldTrigger::describe(TypeBuilder&) {}
SL_REGISTER(LmineFieldTrigger)
void SmallBotLife::describe(TypeBuilder&) {}
SL_REGISTER(SmallBotLife)
void Lightning::describe(TypeBuilder&) {}
SL_REGISTER(Lightning)

}  // namespace game
