// A trigger volume that gives the player a new running speed on entry. Nothing restores it on
// exit: below the usual 2.8 the controller brings it back by itself, above it stays until
// something else sets it.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class speedChanger : public platform::Behaviour {
    SL_TYPE(speedChanger)
  public:
    float changeSpeed = 0.0f;  // units per second

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
