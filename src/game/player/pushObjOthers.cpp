#include "game/player/pushObjOthers.h"

using namespace platform;

namespace game {

void pushObjOthers::describe(TypeBuilder& t) {
    t.field("trigger1", &pushObjOthers::trigger1).field("trigger2", &pushObjOthers::trigger2);
}
SL_REGISTER(pushObjOthers)

void pushObjOthers::onFrame() {
    if (transform().rotation().x <= kTippedX) return;
    if (trigger1) trigger1->setActive(false);
    if (trigger2) trigger2->setActive(false);
}

}  // namespace game
