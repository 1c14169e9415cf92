// The plain menu: plays the opening after a short pause, quits, and opens or closes one
// panel (the help panel, or any panel a button toggles).
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class MainmenuControl : public platform::Behaviour {
    SL_TYPE(MainmenuControl)
  public:
    static constexpr int kOpeningScene = 1;
    static constexpr float kPlayDelay = 2.0f;

    platform::Ref<platform::GameObject> tuto;
    bool isOpened = false;

    void PlayGame();
    void GameQuit();
    void tutoOpen();

    // Delayed call.
    void subLoad();
};

}  // namespace game
