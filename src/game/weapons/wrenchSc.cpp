#include "game/weapons/wrenchSc.h"

#include "game/enemies/robotController.h"
#include "game/player/Life.h"
#include "game/weapons/handSwing.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(wrenchSc, SL_FIELDS(sparkle) SL_OPS(stopSpark))

void wrenchSc::onCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // Every contact is written to the log, whatever the logging gate says.
    logInfo(other->name());
    if (!other->compareTag("Robot")) return;
    if (!Life::inst || Life::inst->dead) return;
    if (auto* robot = other->getComponentInParent<robotController>()) robot->blood -= 10;
    if (sparkle) sparkle->play();
    callLater("stopSpark", 0.3f);
    // The blow stops the thrust: the wrench comes back from what it struck rather than
    // passing through it and striking it again on the way back.
    if (auto* swing = gameObject().getComponentInParent<handSwing>()) swing->swingBack();
}

void wrenchSc::stopSpark() {
    if (sparkle) sparkle->stop();
}

}  // namespace game
