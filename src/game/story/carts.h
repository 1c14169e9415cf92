// Small level pieces around the player: the cart that hides the player from a watching
// robot, the cart that goes back to its place after a death, the zone of the "chaos" jump
// and the slow-motion switch.
#pragma once

#include "game/enemies/Botlife.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

// While the player is inside, the watching robot cannot see them.
class CartSc : public platform::Behaviour {
    SL_TYPE(CartSc)
  public:
    platform::Ref<Botlife> bt_life;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

// A cart the player pushes around goes back where it started a second after a death.
class farmCartRest : public platform::Behaviour {
    SL_TYPE(farmCartRest)
  public:
    platform::Vec3 originalPlace{};

    void onFirstFrame() override;
    void onFrame() override;
    void resetToOriginal();
};

// Inside this zone the player's jump is the "chaos" one.
class chaosTrigger : public platform::Behaviour {
    SL_TYPE(chaosTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

// Scene binding "Slowmo": a quarter of the speed, or back to normal.
class SlowmoToggler : public platform::Behaviour {
    SL_TYPE(SlowmoToggler)
  public:
    void Slowmo(bool slowmo);
};

}  // namespace game
