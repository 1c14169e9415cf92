// Keeps a screen widget (a robot's health bar) over a point of the world: every frame the
// widget is placed where the main camera shows the target, lifted by `offset`, and hidden
// while the target is behind the camera or gone.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class robotBarFollow : public platform::Behaviour {
    SL_TYPE(robotBarFollow)
  public:
    platform::Ref<platform::Widget> bar;
    platform::Ref<platform::Transform> target;
    // World-space lift above the target, metres.
    platform::Vec3 offset{0, 2.5f, 0};

    void onLateFrame() override;
};

}  // namespace game
