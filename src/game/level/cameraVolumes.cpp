/*
 * Turns trigger events into calls on the shared VirtualCamStateScript. Most handlers filter the
 * collider by tag, fetch the switchboard through cams, and then change the follow target before
 * the view. Two classes also switch the rig's animator on or off, which decides whether view
 * changes take effect on screen. The volumes hold no common state of their own; what one sets
 * stays until another changes it.
 */
#include "game/level/cameraVolumes.h"

#include <string_view>

#include "game/debug/DebugManager.h"
#include "game/level/VirtualCamStateScript.h"
#include "platform/Animation.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

void camachangertoMid::describe(TypeBuilder&) {}
SL_REGISTER(camachangertoMid)
SL_DESCRIBE(camMidVTwo, SL_OPS(delayDisableCam))
void closeUpCamTrigger::describe(TypeBuilder&) {}
SL_REGISTER(closeUpCamTrigger)
SL_DESCRIBE(drainCamDisable, SL_FIELDS(stateDrivenCamera))
void firstCamSc::describe(TypeBuilder&) {}
SL_REGISTER(firstCamSc)
void roomCamChangerRight::describe(TypeBuilder&) {}
SL_REGISTER(roomCamChangerRight)
void roomCamRotateLeft::describe(TypeBuilder&) {}
SL_REGISTER(roomCamRotateLeft)
SL_DESCRIBE(VirtualCamModi, SL_FIELDS(stateDrivenCamera, playerIsIn, isInDrain)
                                SL_OPS(disableCamDelay, delayFollowStop))

namespace {

bool isPlayer(const Collider& other) {
    return other.transform().compareTag("Player");
}

// The live camera switchboard. A volume in a scene without one is reported (each time it is
// entered) and does nothing, rather than stopping the game.
VirtualCamStateScript* cams(const Behaviour& volume) {
    VirtualCamStateScript* s = VirtualCamStateScript::inst.get();
    if (!s)
        DebugManager::LogError(
            platform::format("{0}: no VirtualCamStateScript in the scene", volume.type().name),
            &volume);
    return s;
}

// Unlike cams, this says nothing when the switchboard or its animator is absent.
void setRigEnabled(bool on) {
    if (VirtualCamStateScript* s = VirtualCamStateScript::inst.get())
        if (Animator* a = s->rig()) a->setEnabled(on);
}

}  // namespace

void camachangertoMid::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    if (auto* s = cams(*this)) s->mainToWideMid();
}

void camMidVTwo::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    auto* s = cams(*this);
    if (!s) return;
    s->mainToWideMid();
    // The delay leaves the animator a second to move towards the middle view before it is switched
    // off.
    callLater("delayDisableCam", 1.0f);
}

void camMidVTwo::onTriggerExit(Collider& other) {
    if (!isPlayer(other)) return;
    // A player who leaves within the second would otherwise find the view frozen behind
    // them by the freeze still pending: it is dropped with the exit.
    cancelCalls("delayDisableCam");
    // Only the animator is switched back on. The mcam bool stays up, so the middle view remains
    // until something else clears it.
    setRigEnabled(true);
}

void camMidVTwo::delayDisableCam() {
    setRigEnabled(false);
}

// The collider is tested last, so a missing switchboard is reported for anything that enters. A
// crate sliding in resets the view even while the player is still inside.
void closeUpCamTrigger::onTriggerEnter(Collider& other) {
    auto* s = cams(*this);
    if (!s) return;
    if (isPlayer(other))
        s->closeUpcam();
    else
        s->rightToleft();
}

void drainCamDisable::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    // Runs before the switchboard is looked up, so the animator is switched on even in a scene
    // without one, and is already enabled when MidToMain changes its bool.
    if (stateDrivenCamera)
        if (auto* a = stateDrivenCamera->getComponent<Animator>()) a->setEnabled(true);
    auto* s = cams(*this);
    if (!s) return;
    s->MidToMain();
    s->wideCamrefollow();
}

void firstCamSc::onTriggerEnter(Collider& other) {
    // Tests for "cam_box" rather than the player, so the player's own collider does not set this
    // off unless it carries that tag.
    if (!other.transform().compareTag("cam_box")) return;
    platform::logInfo("Camera started to fit");
    auto* s = cams(*this);
    if (!s) return;
    s->wideCamrefollow();
    s->leftToright();
}

void roomCamChangerRight::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    auto* s = cams(*this);
    if (!s) return;
    s->wideCamrefollow();
    s->leftToright();
}

void roomCamRotateLeft::onTriggerEnter(Collider& other) {
    if (!isPlayer(other)) return;
    auto* s = cams(*this);
    if (!s) return;
    s->wideCamrefollow();
    s->rightToleft();
}

void VirtualCamModi::onFirstFrame() {
    playerIsIn = false;
    isInDrain = false;
}

// Only records presence; the camera is left alone until one of the two operations below is called.
void VirtualCamModi::onTriggerEnter(Collider& other) {
    if (isPlayer(other)) isInDrain = true;
}

void VirtualCamModi::onTriggerExit(Collider& other) {
    if (isPlayer(other)) isInDrain = false;
}

void VirtualCamModi::disableCamDelay() {
    // Works on the object assigned to this component, not on the shared switchboard, so it also
    // works in a scene without one.
    if (stateDrivenCamera)
        if (auto* a = stateDrivenCamera->getComponent<Animator>()) a->setEnabled(false);
}

void VirtualCamModi::delayFollowStop() {
    if (auto* s = cams(*this)) s->playerFollowStop();
}

}  // namespace game
