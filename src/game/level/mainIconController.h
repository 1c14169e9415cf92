// The on-screen hints: the interact prompt (faded in and out by the things the player
// operates), and the push and climb icons, which follow the player's own probes.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class mainIconController : public platform::Behaviour {
    SL_TYPE(mainIconController)
  public:
    static platform::Ref<mainIconController> inst;

    platform::Ref<platform::GameObject> pushIcon;
    platform::Ref<platform::GameObject> climbIcon;
    platform::Ref<platform::GameObject> interIcon;

    void onCreate() override;
    void onFrame() override;

    void interconFadeIn();
    void interconFadeOut();
};

// Turns its object to face the way the main camera faces (world-space icons).
class UILookAt : public platform::Behaviour {
    SL_TYPE(UILookAt)
  public:
    void onLateFrame() override;
};

// Shows its sprite on an image widget.
class interactiveWin : public platform::Behaviour {
    SL_TYPE(interactiveWin)
  public:
    static platform::Ref<interactiveWin> inst;

    platform::Ref<platform::Animator> anim;
    std::string interactiveImgs;
    platform::Ref<platform::Image> displayImg;

    void onFirstFrame() override;
};

// The icon prompt of the current scene, if it has one: the interact-operated pieces call it
// on entering and leaving their volumes and work the same without it.
void fadeInteractIcon(bool in);

}  // namespace game
