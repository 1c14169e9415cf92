#include "game/enemies/robotLegRagDoll.h"

#include "game/enemies/robotController.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(robotLegRagDoll, SL_FIELDS(legs) SL_OPS(activateRagDoll, setKinematic))

void robotLegRagDoll::onFirstFrame() {
    for (const Ref<GameObject>& leg : legs) {
        if (!leg) continue;
        if (auto* box = leg->getComponent<BoxCollider>()) box->setEnabled(false);
        if (auto* body = leg->getComponent<RigidBody>()) body->isKinematic = true;
    }
}

void robotLegRagDoll::activateRagDoll() {
    if (auto* cont = getComponent<robotController>()) cont->setEnabled(false);
    if (auto* agent = getComponent<NavigationAgent>()) agent->setEnabled(false);
    if (auto* body = getComponent<RigidBody>()) {
        body->useGravity = true;
        body->addForce(transform().right() * kShove, ForceMode::Impulse);
    }
    // The legs leave the body and drop where it fell; they lie in the level as loose parts
    // until the destroyer clears them after the player's death.
    for (const Ref<GameObject>& leg : legs) {
        if (!leg) continue;
        leg->transform().setParent(nullptr, true);
        if (auto* box = leg->getComponent<BoxCollider>()) box->setEnabled(true);
        if (auto* body = leg->getComponent<RigidBody>()) {
            body->isKinematic = false;
            body->useGravity = true;
        }
    }
}

void robotLegRagDoll::setKinematic() {}

}  // namespace game
