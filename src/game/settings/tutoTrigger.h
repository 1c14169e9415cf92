// A tutorial volume: while the player stands in it, the hint panel shows its hint.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class tutoTrigger : public platform::Behaviour {
    SL_TYPE(tutoTrigger)
  public:
    std::string tutoLocalizationKey;
    std::string tutoSprite;
    std::string fallbackText;

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace game
