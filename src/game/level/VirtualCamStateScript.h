// The state-driven camera's switchboard: the camera volumes along the levels and the boss
// room change the rig animator's view bools ("mcam", "ccam", "rcam", state "roomWide") and
// the follow targets of the wide, middle and room-wide virtual cameras through it.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {
class VirtualCamera;
}

namespace game {

class VirtualCamStateScript : public platform::Behaviour {
    SL_TYPE(VirtualCamStateScript)
  public:
    static platform::Ref<VirtualCamStateScript> inst;

    // The rig's animator on this object (found on first frame, or on first use before it).
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> widecam;
    platform::Ref<platform::GameObject> Mid_cam;
    platform::Ref<platform::GameObject> roomWideCamMain;
    platform::Ref<platform::GameObject> player;

    void onCreate() override;
    void onFirstFrame() override;

    void mainToWideMid();
    void MainToMid();
    void MidToMain();
    void mainToWideMidAgain();
    void closeUpcam();
    void leftToright();
    void rightToleft();
    void roomWideCam();
    void wideCamrefollow();
    void playerFollowStop();

    // The rig's animator, looked up on this object when not found yet (nullptr if none).
    platform::Animator* rig();

  private:
    void setView(int param, bool value);
};

// The virtual camera a holder object carries (on itself or below it); nullptr when none.
platform::VirtualCamera* virtualCameraOf(platform::GameObject* holder);

}  // namespace game
