// A part of the machine the player shoots: each bullet takes one point off the funnel, but
// only while the fight is on (the door has been walked through and the player lives).
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class damageReceptor : public platform::Behaviour {
    SL_TYPE(damageReceptor)
  public:
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
