// The in-game screens: the death overlay that fades in while the player is dead, the pause
// screen (Escape or P, or its on-screen button), the fades when leaving the game scene for
// the main menu or replaying, and the weapons the player already owns restored at the start.
// Also carries the robot kill counter and the flag that the player owns the weapons.
#pragma once

#include "game/audio/stopAllAudio.h"
#include "game/flow/deathLinks.h"
#include "game/flow/menuLinks.h"
#include "game/links/gameLinks.h"
#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class GameManager : public platform::Behaviour,
                    public DeathScreenLink,
                    public GameManagerLink,
                    public MainMenuLink {
    SL_TYPE(GameManager)
  public:
    // The live instance; a later one simply replaces it.
    static platform::Ref<GameManager> inst;

    // The death overlay; its animator's bool "fade" fades it in (true) or out (false).
    platform::Ref<platform::GameObject> deathUI;
    // The full-screen fade when leaving the scene (bool "fade").
    platform::Ref<platform::Animator> fadeInAnimator;
    // The full-screen fade played when the scene starts (state "fadeoutsmooth").
    platform::Ref<platform::Animator> fadeoutAnimator;
    int fadeOutAnimation = 0;
    int robotKillCount = 0;
    // The player owns the weapons: weapon swapping is taken only while this is true.
    bool camUseGun = false;
    platform::Ref<platform::Animator> deathUiAnimator;
    platform::Ref<platform::GameObject> pauseUI;
    bool pauseUIActive = false;
    platform::Ref<stopAllAudio> audioStopper;
    // Preferences "weapon": 1 when the weapons were picked up in an earlier play.
    int weaponDecision = 0;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override;
    void onDestroy() override;

    void deathUiFade();
    void offDeathUi() override;
    int& killCount() override { return robotKillCount; }
    bool& ownsWeapons() override { return camUseGun; }
    bool isPaused() const override { return pauseUIActive; }
    // Pauses or resumes.
    void UI_Toggle();
    void toMainMenu() override;
    void replay();
    void delayTomenu();
    void replayDelay();
};

}  // namespace game
