// The pop-up trap's trigger: the player or a stone walking in springs it ("pop"). Nothing
// sets it back; a sprung trap stays up.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class pointTrapSc : public platform::Behaviour {
    SL_TYPE(pointTrapSc)
  public:
    platform::Ref<platform::Animator> anim;

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
