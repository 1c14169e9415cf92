#include "game/weapons/handSwing.h"

#include "game/weapons/weaponSwap.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(handSwing, SL_FIELDS(hand, restPosition, swingPosition) SL_OPS(swingOut, swingBack))

namespace {
bool under(const Transform& t, const Ref<GameObject>& root) {
    return root && (&t == &root->transform() || t.isChildOf(root->transform()));
}
}  // namespace

void handSwing::onFirstFrame() {
    // Every collider under the two held weapons against every other collider of the
    // player: a weapon held in front of the body must not stop or push its holder.
    held_.clear();
    body_.clear();
    weaponSwap* swap = getComponent<weaponSwap>();
    std::vector<Collider*> all;
    gameObject().getComponentsInChildren<Collider>(all, true);
    for (Collider* c : all) {
        const bool isHeld =
            swap && (under(c->transform(), swap->wernch) || under(c->transform(), swap->gun));
        (isHeld ? held_ : body_).push_back(c);
    }
    for (Collider* h : held_)
        for (Collider* b : body_) Physics::ignoreCollision(*h, *b);
    if (hand) restPosition = hand->localPosition();
}

void handSwing::swingOut() {
    if (hand) hand->setLocalPosition(swingPosition);
}

void handSwing::swingBack() {
    if (hand) hand->setLocalPosition(restPosition);
}

}  // namespace game
