// The end screen's way out: the game manager fades and returns to the main menu.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class backTomain : public platform::Behaviour {
    SL_TYPE(backTomain)
  public:
    static constexpr int kMainMenuScene = 0;

    void tomenu();
};

}  // namespace game
