// The fight's hearts and the machinery's switch: three hearts, one lost per press or laser
// hit, each hidden half a second after its fade starts; with none left the player dies.
#pragma once

#include <vector>

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class finalStageController : public platform::Behaviour {
    SL_TYPE(finalStageController)
  public:
    static platform::Ref<finalStageController> inst;

    std::vector<int> stampDecisions;
    // Each holds a stampController on itself or below it.
    std::vector<platform::Ref<platform::GameObject>> stamps;
    // The presses and lasers run only while this is set.
    bool canStartProcess = false;
    // The heart icons, each with an animator (bool "fade").
    platform::Ref<platform::GameObject> heart1;
    platform::Ref<platform::GameObject> heart2;
    platform::Ref<platform::GameObject> heart3;
    int lifeLeft = 3;
    platform::Ref<platform::Animator> heart1Anim;
    platform::Ref<platform::Animator> heart2Anim;
    platform::Ref<platform::Animator> heart3Anim;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void minusLife();
    void delayHideHeart();
    // One press, picked at random, tries to stamp.
    void randomStamp();

    // The heart with that number (1..3), and its animator; nullptr otherwise.
    platform::GameObject* heart(int number) const;
    platform::Animator* heartAnim(int number) const;
};

}  // namespace game
