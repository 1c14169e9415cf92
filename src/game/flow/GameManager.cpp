/*
 * Drives the death overlay, the pause screen and the delayed exits from the game scene. onFrame
 * reads the pause keys and watches Life's dead flag, while onLateFrame keeps the sound off during
 * a pause. UI_Toggle changes pauseUIActive together with the time scale, the cursor lock and the
 * sound, so pausing and resuming should go through it. toMainMenu and replay start a fade and
 * leave the actual change to a delayed method.
 */
#include "game/flow/GameManager.h"

#include "game/flow/LifeManager.h"
#include "game/player/Life.h"
#include "game/settings/mainVolumeControl.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_INSTANCE(GameManager, inst)

SL_DESCRIBE(GameManager,
            SL_FIELDS(deathUI, fadeInAnimator, fadeoutAnimator, fadeOutAnimation, robotKillCount,
                      camUseGun, deathUiAnimator, pauseUI, pauseUIActive, audioStopper,
                      weaponDecision) SL_OPS(deathUiFade, offDeathUi, UI_Toggle, toMainMenu, replay,
                                             delayTomenu, replayDelay))

namespace {
constexpr int kFade = Animator::hash("fade");
constexpr int kMainMenuScene = 0;
constexpr int kGameScene = 2;
}  // namespace

void GameManager::onCreate() {
    claimInstance(inst, *this);
    deathLinks::deathScreen = this;
    gameLinks::manager = this;
    menuLinks::gameManager = this;
}

void GameManager::onDestroy() {
    // Each link is cleared only while it still points here, since a later manager may already have
    // taken it over.
    if (deathLinks::deathScreen == this) deathLinks::deathScreen = nullptr;
    if (gameLinks::manager == this) gameLinks::manager = nullptr;
    if (menuLinks::gameManager == this) menuLinks::gameManager = nullptr;
}

void GameManager::onFirstFrame() {
    fadeOutAnimation = Animator::hash("fadeoutsmooth");
    if (fadeoutAnimator) fadeoutAnimator->crossFade(fadeOutAnimation, 0.5f);
    Prefs::setInt("alreadyPlayed", 1);
    weaponDecision = Prefs::getInt("weapon", 0);
    // A missing preference reads as 0 and leaves camUseGun as it was. With 1, ownership is set
    // even when there is no weaponSwap to activate.
    if (weaponDecision == 1) {
        if (weaponSwap* swap = weaponSwap::inst) {
            swap->isWernchActive = true;
            if (swap->wernch) swap->wernch->setActive(true);
        }
        camUseGun = true;
    }
    deathUiAnimator = deathUI ? deathUI->getComponent<Animator>() : nullptr;
    pauseUIActive = false;
}

void GameManager::onFrame() {
    if (Input::getKeyDown(Key::Escape) || Input::getKeyDown(Key::P) ||
        Input::getPadButtonDown(platform::PadButton::Start))
        UI_Toggle();
    // Repeats on every frame while the player is dead, so offDeathUi has a lasting effect only
    // once dead is false.
    if (Life::inst && Life::inst->dead) deathUiFade();
}

void GameManager::onLateFrame() {
    // The volume control re-derives its mixers from the sliders every frame; while paused
    // the silence is put back after it, so the pause screen stays silent.
    if (pauseUIActive && audioStopper) audioStopper->stopAllAudiosInGame();
}

void GameManager::deathUiFade() {
    if (deathUiAnimator) deathUiAnimator->setBool(kFade, true);
}

void GameManager::offDeathUi() {
    if (deathUiAnimator) deathUiAnimator->setBool(kFade, false);
}

void GameManager::UI_Toggle() {
    if (!pauseUIActive) {
        if (audioStopper) audioStopper->stopAllAudiosInGame();
        pauseUIActive = true;
        if (pauseUI) pauseUI->setActive(true);
        Time::setTimeScale(0);
        Application::setCursorLocked(false);
    } else {
        if (audioStopper) audioStopper->replayAllAudio();
        if (mainVolumeControl::inst) mainVolumeControl::inst->DebugVolume();
        // Has to be false before onLateFrame runs, which would otherwise silence the sound that
        // was just restored.
        pauseUIActive = false;
        if (pauseUI) pauseUI->setActive(false);
        Time::setTimeScale(1);
        Application::setCursorLocked(true);
    }
}

void GameManager::toMainMenu() {
    // The menu can be chosen from the pause screen, where the time scale is 0.
    Time::setTimeScale(1);
    if (fadeInAnimator) fadeInAnimator->setBool(kFade, true);
    // The method is looked up by this text, so a rename of delayTomenu has to be repeated here;
    // the compiler will not notice a mismatch.
    callLater("delayTomenu", 0.35f);
}

void GameManager::delayTomenu() {
    Scenes::load(kMainMenuScene);
}

void GameManager::replay() {
    // Left from the pause screen, the restart below may keep this scene: the screen closes
    // and the sound comes back with it, or the game would play on under a paused screen.
    if (pauseUIActive) UI_Toggle();
    Time::setTimeScale(1);
    if (fadeInAnimator) fadeInAnimator->setBool(kFade, true);
    callLater("replayDelay", 0.35f);
}

void GameManager::replayDelay() {
    LifeManager* lives = LifeManager::inst;
    // Decided after the delay, from the lives left at that moment. With 0 lives and a chapter
    // manager the chapter restarts in the same scene; with 2 lives, or with no chapter manager,
    // the game scene is loaded anew.
    if (lives && lives->currentLives <= 0 && deathLinks::chapters)
        deathLinks::chapters->RestartChapter();
    else
        Scenes::load(kGameScene);
}

}  // namespace game
