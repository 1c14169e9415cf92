// A guard walking a loop of route points without slowing down at them.
#pragma once

#include <vector>

#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class OpGuardLife : public platform::Behaviour {
    SL_TYPE(OpGuardLife)
  public:
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::NavigationAgent> agent;
    std::vector<platform::Ref<platform::Transform>> points;
    int desPoint = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void gotoNextPoint();
};

}  // namespace game
