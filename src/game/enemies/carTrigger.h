// The volume that starts the convoy when the player walks in; it stays started.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class carTrigger : public platform::Behaviour {
    SL_TYPE(carTrigger)
  public:
    static platform::Ref<carTrigger> inst;
    bool startCars = false;

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;
    // Scene binding: the volume stops reporting.
    void offTrigger();
};

}  // namespace game
