// The camera volumes placed along the levels: walking through one changes the rig's view
// through VirtualCamStateScript.inst. "The player" is a collider on an object tagged "Player".
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

// Into the middle view.
class camachangertoMid : public platform::Behaviour {
    SL_TYPE(camachangertoMid)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Into the middle view, which freezes a second later (the rig's animator is switched off)
// until the player leaves the volume.
class camMidVTwo : public platform::Behaviour {
    SL_TYPE(camMidVTwo)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void delayDisableCam();
};

// The player gets the close-up; anything else that walks or slides in (a crate, an enemy)
// puts the main view back.
class closeUpCamTrigger : public platform::Behaviour {
    SL_TYPE(closeUpCamTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Leaving the drain: the rig runs again, back to the main view with the wide camera
// following the player.
class drainCamDisable : public platform::Behaviour {
    SL_TYPE(drainCamDisable)
  public:
    platform::Ref<platform::GameObject> stateDrivenCamera;
    void onTriggerEnter(platform::Collider& other) override;
};

// Reacts to the object tagged "cam_box": the view from the right, the wide camera following.
class firstCamSc : public platform::Behaviour {
    SL_TYPE(firstCamSc)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Into the view from the right, the wide camera following.
class roomCamChangerRight : public platform::Behaviour {
    SL_TYPE(roomCamChangerRight)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Back to the main side view, the wide camera following.
class roomCamRotateLeft : public platform::Behaviour {
    SL_TYPE(roomCamRotateLeft)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Marks the player inside the drain; its two operations are for animation events and
// scene bindings.
class VirtualCamModi : public platform::Behaviour {
    SL_TYPE(VirtualCamModi)
  public:
    platform::Ref<platform::GameObject> stateDrivenCamera;
    bool playerIsIn = false;
    bool isInDrain = false;

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void disableCamDelay();
    void delayFollowStop();
};

}  // namespace game
