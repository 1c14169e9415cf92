/*
 * Polls the crate's rotation every frame and deactivates whichever push triggers are assigned once
 * it passes kTippedX.
 */
#include "game/player/pushObjOthers.h"

using namespace platform;

namespace game {

SL_DESCRIBE(pushObjOthers, SL_FIELDS(trigger1, trigger2))

void pushObjOthers::onFrame() {
    if (transform().rotation().x <= kTippedX) return;
    if (trigger1) trigger1->setActive(false);
    if (trigger2) trigger2->setActive(false);
}

}  // namespace game
