// The chase trigger: the player running through it sets the fat man after him.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class FatmanTrigger : public platform::Behaviour {
    SL_TYPE(FatmanTrigger)
  public:
    static platform::Ref<FatmanTrigger> inst;
    // Fired once; cleared when he shoots the player in a chase.
    bool playerEntered = false;

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;
    // Delayed calls.
    void delayDrum();
    void delaySus();
};

}  // namespace game
