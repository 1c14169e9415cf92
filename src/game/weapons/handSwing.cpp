#include "game/weapons/handSwing.h"

#include "game/weapons/weaponSwap.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(handSwing,
            SL_FIELDS(hand, restPosition, swingPosition, thrustSpeed) SL_OPS(swingOut, swingBack))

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
    target_ = swingPosition;
    moving_ = true;
}

void handSwing::swingBack() {
    target_ = restPosition;
    moving_ = true;
}

void handSwing::onFrame() {
    if (!moving_ || !hand) return;
    const Vec3 at = hand->localPosition();
    const Vec3 to = target_ - at;
    const float left = to.magnitude();
    const float step = thrustSpeed * Time::deltaTime();
    if (left <= step || step <= 0) {
        hand->setLocalPosition(target_);
        moving_ = false;
    } else {
        hand->setLocalPosition(at + to * (step / left));
    }
}

}  // namespace game
