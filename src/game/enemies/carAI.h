// One army car of the convoy: once the convoy starts it drives to the gate, 30 s later on to
// the enter point, and 30 s after that it is gone.
#pragma once

#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class carAI : public platform::Behaviour {
    SL_TYPE(carAI)
  public:
    platform::Ref<platform::Transform> gatepoint;
    platform::Ref<platform::Transform> enterpoint;
    platform::Ref<platform::NavigationAgent> agent;

    void onFirstFrame() override;
    void onFrame() override;
    void enterFunc();
    void destroyFunc();

  private:
    // The leg to the enter point is scheduled once, on the first frame of the convoy.
    bool enterScheduled_ = false;
    bool entering_ = false;
};

}  // namespace game
