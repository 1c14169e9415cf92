// Trigger volume on the player: tells the player controller while it overlaps a climbable
// object.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class climbDetection : public platform::Behaviour {
    SL_TYPE(climbDetection)
public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace game
