/*
 * Shows one of two wrench objects according to canUseWrench, applied anew each frame.
 * WrenchTrigger raises that flag through the shared instance, and nothing here lowers it after the
 * first frame. WrenchRestorPos works separately, putting its own object back at its parent's pose.
 */
#include "game/weapons/wrenchSwitch.h"

#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(wrenchSwitch, SL_FIELDS(realWrench, fakeWrench, canUseWrench))
SL_INSTANCE(wrenchSwitch, inst)
SL_DESCRIBE(WrenchTrigger, )
SL_DESCRIBE(WrenchRestorPos, SL_OPS(resotrePosition))
SL_INSTANCE(WrenchRestorPos, inst)

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->setActive(on);
}
}  // namespace

void wrenchSwitch::onCreate() {
    claimInstance(inst, *this);
}

void wrenchSwitch::onFirstFrame() {
    // Overrides any value set earlier, so play starts with fakeWrench shown.
    canUseWrench = false;
}

void wrenchSwitch::onFrame() {
    show(realWrench, canUseWrench);
    show(fakeWrench, !canUseWrench);
}

void WrenchTrigger::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player") && wrenchSwitch::inst) wrenchSwitch::inst->canUseWrench = true;
}

void WrenchRestorPos::onCreate() {
    claimInstance(inst, *this);
}

void WrenchRestorPos::resotrePosition() {
    // Kinematic first, so that physics forces no longer move the body once it is placed.
    if (auto* body = getComponent<RigidBody>()) body->isKinematic = true;
    if (auto* mesh = getComponent<MeshCollider>()) mesh->setEnabled(true);
    if (Transform* holder = transform().parent())
        transform().setPositionAndRotation(holder->position(), holder->rotation());
}

}  // namespace game
