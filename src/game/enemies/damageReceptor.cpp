/*
 * Turns a collision with an object tagged "bullet" into damage on the shared funnelLife; the hit
 * is ignored while either instance is unset.
 */
#include "game/enemies/damageReceptor.h"

#include "game/enemies/finalDoorTrigger.h"
#include "game/enemies/funnelLife.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(damageReceptor, )

// on collision enter.
void damageReceptor::onCollisionEnter(const Collision& collision) {
    if (!collision.transform || !collision.transform->compareTag("bullet")) return;
    if (finalDoorTrigger::inst && finalDoorTrigger::inst->triggered && funnelLife::inst)
        funnelLife::inst->health -= 1;
}

}  // namespace game
