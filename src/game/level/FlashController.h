// The screen flash of the laser and the presses: the flash animator's "flash" bool is up
// for half a second. flashFader turns the animator's state into a white full-screen image.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace game {

class FlashController : public platform::Behaviour {
    SL_TYPE(FlashController)
  public:
    static platform::Ref<FlashController> instance;

    platform::Ref<platform::Animator> anim;

    void onCreate() override;
    // Each call runs its own half second, so overlapping flashes end with the first one's.
    void playFlash();

  private:
    platform::Routine flashRoutine();
};

// On the flash image: opaque at `peakAlpha` while its animator is in state "flash", fading
// to clear over `fadeSeconds` after it leaves.
class flashFader : public platform::Behaviour {
    SL_TYPE(flashFader)
  public:
    float peakAlpha = 0.85f;
    float fadeSeconds = 0.3f;

    void onLateFrame() override;
};

}  // namespace game
