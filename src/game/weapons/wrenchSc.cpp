#include "game/weapons/wrenchSc.h"

#include "game/enemies/robotController.h"
#include "game/player/Life.h"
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
}

void wrenchSc::stopSpark() {
    if (sparkle) sparkle->stop();
}

}  // namespace game
