// The lasers sweeping the machine room: they move while the machinery runs and stop where
// they are once the funnel is down. Crossing one costs a heart, unless the player is in a
// jump in place. laserDead() is the fight's death: 1 s later the fight is reset.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class LaserLife : public platform::Behaviour {
    SL_TYPE(LaserLife)
  public:
    static platform::Ref<LaserLife> inst;

    // The Respawn component to call.
    platform::Ref<platform::Behaviour> respawn;
    // The lasers' animator; bool "move".
    platform::Ref<platform::Animator> anim;
    // Game time of the last heart a laser took; the player's capsule and hit box enter a
    // beam together, and one pass is one hit.
    float lastHitTime = -1;

    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    void laserDead();
    void subRespawn();
};

}  // namespace game
