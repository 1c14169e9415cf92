/*
 * Translates named view changes into animator bools and camera follow targets. The view methods go
 * through setView, which finds the animator through rig and does nothing without one. The bools
 * persist between calls, so the resulting view depends on which ones a method clears as well as on
 * the one it sets. Follow targets are changed separately, on the cameras found below the holder
 * objects.
 */
#include "game/level/VirtualCamStateScript.h"

#include "game/debug/DebugManager.h"
#include "platform/CameraRig.h"

using namespace platform;

namespace game {

SL_DESCRIBE(VirtualCamStateScript,
            SL_FIELDS(animator, widecam, Mid_cam, roomWideCamMain, player)
                SL_OPS(mainToWideMid, MainToMid, MidToMain, mainToWideMidAgain, closeUpcam,
                       leftToright, rightToleft, roomWideCam, wideCamrefollow, playerFollowStop))
SL_INSTANCE(VirtualCamStateScript, inst)

namespace {
constexpr int kMcam = Animator::hash("mcam");
constexpr int kCcam = Animator::hash("ccam");
constexpr int kRcam = Animator::hash("rcam");
constexpr int kRoomWide = Animator::hash("roomWide");
}  // namespace

VirtualCamera* virtualCameraOf(GameObject* holder) {
    return holder ? holder->getComponentInChildren<VirtualCamera>(true) : nullptr;
}

void VirtualCamStateScript::onCreate() {
    claimInstance(inst, *this);
}

void VirtualCamStateScript::onFirstFrame() {
    animator = getComponent<Animator>();
}

Animator* VirtualCamStateScript::rig() {
    // A volume may fire before this component's first frame: the animator is the same one.
    if (!animator) animator = getComponent<Animator>();
    return animator.get();
}

void VirtualCamStateScript::setView(int param, bool value) {
    if (Animator* a = rig()) a->setBool(param, value);
}

void VirtualCamStateScript::mainToWideMid() {
    setView(kMcam, true);
}

void VirtualCamStateScript::MainToMid() {
    setView(kMcam, true);
}

void VirtualCamStateScript::MidToMain() {
    setView(kMcam, false);
}

void VirtualCamStateScript::mainToWideMidAgain() {
    // The view bool changes right away, but the wide and middle cameras keep their follow targets
    // for five more seconds. The call is made by name, so renaming playerFollowStop means changing
    // this string too.
    callLater("playerFollowStop", 5.0f);
    setView(kMcam, false);
}

void VirtualCamStateScript::closeUpcam() {
    // Leaves mcam as it was, so both bools can be up at once.
    setView(kCcam, true);
}

// The other two bools are cleared so that rcam is the only one left up.
void VirtualCamStateScript::leftToright() {
    setView(kCcam, false);
    setView(kMcam, false);
    setView(kRcam, true);
}

// With all three bools down, no side, middle or close-up view is requested any more.
void VirtualCamStateScript::rightToleft() {
    setView(kMcam, false);
    setView(kCcam, false);
    setView(kRcam, false);
}

void VirtualCamStateScript::roomWideCam() {
    DebugManager::Log("Hi hello");
    // Straight into the state, without the controller's transitions.
    if (Animator* a = rig()) a->play(kRoomWide);
    if (VirtualCamera* cam = virtualCameraOf(roomWideCamMain.get())) cam->follow = {};
}

void VirtualCamStateScript::wideCamrefollow() {
    // Without a player the target becomes null, so the camera stops following instead of keeping
    // an old target.
    if (VirtualCamera* cam = virtualCameraOf(widecam.get()))
        cam->follow = player ? &player->transform() : nullptr;
    DebugManager::Log("Cam is Follwing");
}

void VirtualCamStateScript::playerFollowStop() {
    if (VirtualCamera* cam = virtualCameraOf(widecam.get())) cam->follow = {};
    if (VirtualCamera* cam = virtualCameraOf(Mid_cam.get())) cam->follow = {};
    DebugManager::Log("Cam Stopped Follwing");
}

}  // namespace game
