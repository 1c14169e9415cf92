// The saved-game notice: its text shows while the object's animator plays "fadeIn" (in over
// the first 0.3 of the state, out over the last 0.25) and is clear otherwise.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class fadeInNotice : public platform::Behaviour {
    SL_TYPE(fadeInNotice)
  public:
    void onLateFrame() override;
};

}  // namespace game
