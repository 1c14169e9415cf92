// Life's crate operations: grabbing, letting go and detaching.
#include "game/player/Life.h"

using namespace platform;

namespace game {

namespace {
constexpr int kPullIdle = Animator::hash("pullidle");
constexpr int kPull2 = Animator::hash("pull2");
constexpr int kPush2 = Animator::hash("push2");
}  // namespace

void Life::pull() {
    GameObject* target = hitobj.gameObject();
    if (!target) {
        pulloff();
        return;
    }
    RigidBody* body = target->getComponent<RigidBody>();
    // A crate is held through its body; with no body (or no joint to hold it with) there is
    // nothing to grab, so the player is not left pulling thin air.
    if (ispullable && groundedPlayer && body && joint) {
        if (animator) animator->setBool(kPullIdle, true);
        joint->connectedBody = body;
        body->isKinematic = false;
        isPulling = true;
        interactingWithObj = true;
        return;
    }
    pulloff();
    if (body) body->isKinematic = true;
}

void Life::pulloff() {
    if (joint) joint->connectedBody = nullptr;
    isPulling = false;
    if (animator) {
        animator->setBool(kPullIdle, false);
        animator->setBool(kPull2, false);
        animator->setBool(kPush2, false);
    }
    interactingWithObj = false;
}

void Life::unparentPushObj() {
    if (Transform* t = hitobj.transform()) t->setParent(nullptr, true);
}

}  // namespace game
