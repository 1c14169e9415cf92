// The main menu: a new game (the saved position cleared, the start written) or the saved one
// continued after the screen fades, the about panel, quitting; the menu music fades out
// once a choice is made.
#pragma once

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class mainmenuSc : public platform::Behaviour {
    SL_TYPE(mainmenuSc)
  public:
    // Scenes by build index.
    static constexpr int kOpeningScene = 1;
    static constexpr int kGameScene = 2;
    // Seconds between a choice and its scene load (the fade's length).
    static constexpr float kSwitchDelay = 1.0f;
    // Music volume taken off every frame once a scene is chosen.
    static constexpr float kMusicStep = 0.5f;

    platform::Ref<platform::Animator> anim;
    platform::Vec3 startPos;
    platform::Ref<platform::GameObject> continueBtn;
    platform::Ref<platform::GameObject> aboutPanel;
    platform::Ref<platform::AudioSource> background;
    bool switchScene = false;
    bool aboutOpened = false;
    int contInt = 0;

    void onFirstFrame() override;
    void onFrame() override;

    void startNewGame();
    void toRunaway();
    void exitGame();
    void aboutControl();

    // Delayed calls.
    void delayToOp();
    void delayToRunaway();
};

}  // namespace game
