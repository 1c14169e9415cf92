#include "game/story/carts.h"

#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(CartSc, SL_FIELDS(bt_life))
SL_DESCRIBE(farmCartRest, SL_FIELDS(originalPlace) SL_OPS(resetToOriginal))
SL_DESCRIBE(chaosTrigger, )
SL_DESCRIBE(SlowmoToggler, SL_OPS(Slowmo))

namespace {
void setCovered(const Ref<Botlife>& bot, bool covered, const Object* who) {
    if (bot)
        bot->player_is_covered = covered;
    else
        logError("CartSc: no watching robot set on " +
                 static_cast<const Component*>(who)->gameObject().name());
}
}  // namespace

void CartSc::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other)) setCovered(bt_life, true, this);
}

void CartSc::onTriggerExit(Collider& other) {
    if (hazards::isPlayer(other)) setCovered(bt_life, false, this);
}

void farmCartRest::onFirstFrame() {
    originalPlace = transform().position();
}

void farmCartRest::onFrame() {
    // One call per dead frame: each puts the cart at the same place, so however many run the
    // cart ends where it started.
    if (Life::inst && Life::inst->dead) callLater("resetToOriginal", 1.0f);
}

void farmCartRest::resetToOriginal() {
    transform().setPosition(originalPlace);
    // A pushed cart is a moving body: it comes back at rest.
    if (RigidBody* body = getComponent<RigidBody>()) {
        body->setVelocity(Vec3::zero());
        body->setAngularVelocity(Vec3::zero());
    }
}

void chaosTrigger::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other) && Life::inst) Life::inst->chaos_Jump = true;
}

void chaosTrigger::onTriggerExit(Collider& other) {
    if (hazards::isPlayer(other) && Life::inst) Life::inst->chaos_Jump = false;
}

void SlowmoToggler::Slowmo(bool slowmo) {
    Time::setTimeScale(slowmo ? 0.25f : 1.0f);
}

}  // namespace game
