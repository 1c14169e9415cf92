// The tractor: it drives back and forth between two points for as long as the level runs.
#pragma once

#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class Tractor_life : public platform::Behaviour {
    SL_TYPE(Tractor_life)
  public:
    platform::Ref<platform::Transform> pointA;
    platform::Ref<platform::Transform> pointB;
    bool targeted_pt_a = false;
    bool targeted_pt_b = false;
    platform::Ref<platform::NavigationAgent> tractor;

    void onFirstFrame() override;
    void onFrame() override;
};

}  // namespace game
