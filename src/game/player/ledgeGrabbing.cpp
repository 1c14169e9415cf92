#include "game/player/ledgeGrabbing.h"

#include "game/player/Life.h"
#include "game/player/ledge.h"

using namespace platform;

namespace game {

namespace {
const Name kReenableCont = "reenablecont";
}

Ref<ledgeGrabbing> ledgeGrabbing::inst;

void ledgeGrabbing::describe(TypeBuilder& t) {
    t.field("lerpspeed", &ledgeGrabbing::lerpspeed)
        .field("moveoffset", &ledgeGrabbing::moveoffset)
        .op("reenablecont", &ledgeGrabbing::reenablecont);
}
SL_REGISTER(ledgeGrabbing)
static const bool g_ledgeGrabbingInst = registerStatic("ledgeGrabbing.inst", &ledgeGrabbing::inst);

void ledgeGrabbing::onCreate() {
    inst = this;
}

void ledgeGrabbing::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    hangAtLedge(*this, other.transform(), lerpspeed, warned_);
}

void ledgeGrabbing::onTriggerExit(Collider&) {
    if (Life* life = Life::inst.get()) life->isHanging = false;
    callLater(kReenableCont, kMoverBackAfter);
}

void ledgeGrabbing::reenablecont() {
    Life* life = Life::inst.get();
    if (life && life->controller) life->controller->setEnabled(true);
}

}  // namespace game
