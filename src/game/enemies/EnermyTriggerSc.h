// The chase volume: the player running in starts the gunman's chase with drums and a
// suspense sting and speeds the player up; leaving it ends the speed-up.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class EnermyTriggerSc : public platform::Behaviour {
    SL_TYPE(EnermyTriggerSc)
  public:
    static platform::Ref<EnermyTriggerSc> inst;
    // True while the chase is on; cleared by the drain and by the gunman's reload.
    bool startEnermy = false;

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void delayDrum();
    void delaySus();
};

}  // namespace game
