// Platforms set moving with interact ("move" on their animators) from a trigger volume, and
// the stop operation that sits on a moving platform for its animation's last event.
#pragma once

#include "platform/Animation.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

// Common to the volumes that start platforms: the player in or out, the interact prompt.
class platformSwitch : public platform::Behaviour {
  public:
    platform::Asset<platform::InputActionAsset> inputs;
    bool playerIsin = false;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;

  protected:
    // The interact command of this frame, while the player is inside.
    bool operated();
};

// Sets one platform moving.
class firstPl : public platformSwitch {
    SL_TYPE(firstPl)
  public:
    platform::Ref<platform::Animator> anim;

    void onFrame() override;
    void stopPlatform();
};

// Sets two platforms moving together.
class secondPlat : public platformSwitch {
    SL_TYPE(secondPlat)
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Animator> anim2;

    void onFrame() override;
    void stopPlatform();
};

// Raises a platform and lowers it again, one interact each; a death lowers it.
class thirdPl : public platformSwitch {
    SL_TYPE(thirdPl)
  public:
    platform::Ref<platform::Animator> anim;
    bool platformUp = false;

    void onFirstFrame() override;
    void onFrame() override;
    void stopPlatform();
};

// On a moving platform, for the animation event at the end of its motion.
class animationDisable : public platform::Behaviour {
    SL_TYPE(animationDisable)
  public:
    platform::Ref<platform::Animator> anim;

    void stopPlatform();
};

// Marks the second platform of a pair; it does nothing itself.
class secPl : public platform::Behaviour {
    SL_TYPE(secPl)
};

}  // namespace game
