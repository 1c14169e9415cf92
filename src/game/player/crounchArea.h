// A trigger volume under a low ceiling: the player crouches on entering it and stands up on
// leaving it, whatever is above.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class crounchArea : public platform::Behaviour {
    SL_TYPE(crounchArea)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace game
