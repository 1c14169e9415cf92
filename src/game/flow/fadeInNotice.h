// The saved-game notice: its text fades in as the object's animator heads for "fadeIn",
// stays while that state plays and fades out over its last quarter second; it is clear in
// every other state.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class fadeInNotice : public platform::Behaviour {
    SL_TYPE(fadeInNotice)
  public:
    void onLateFrame() override;

  private:
    float shownFor_ = 0;  // seconds since the notice started showing
};

}  // namespace game
