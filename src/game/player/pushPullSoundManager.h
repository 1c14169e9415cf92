// Keeps the scraping-sound animator in step with the push/pull detector; that animator's
// clips start and stop the sound through playSound and stopSound.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class pushPullSoundManager : public platform::Behaviour {
    SL_TYPE(pushPullSoundManager)
  public:
    platform::Ref<platform::Animator> pushPullSoundAnim;

    void onCreate() override;
    void onFrame() override;

    // Animation events of the sound animator.
    void playSound();
    void stopSound();

  private:
    int playSoundId_ = 0;
};

}  // namespace game
