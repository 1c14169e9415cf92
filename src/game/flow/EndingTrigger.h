// The end of the last level: the player riding the raft into this volume starts the closing
// sequence (the raft moves off, the level's music gives way to the final sound, the end
// screen fades in).
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class EndingTrigger : public platform::Behaviour {
    SL_TYPE(EndingTrigger)
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::GameObject> finalSound;
    platform::Ref<platform::GameObject> backgroundSound;
    platform::Ref<platform::Animator> UIanim;

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
