// The volume that sets the cow charging: its running sound, then the suspense sting and the
// drums on the player's sound registry. Crossed again after each death, it starts a new charge.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class CowTrigger : public platform::Behaviour {
    SL_TYPE(CowTrigger)
  public:
    static platform::Ref<CowTrigger> inst;
    bool startCow = false;  // true while the cow charges

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;
    // Delayed calls.
    void delayDrum();
    void delaySus();

  private:
    bool charging() const;
};

}  // namespace game
