/*
 * Runs the menu around the stored "continue" mark, which decides whether the continue button
 * shows. Both ways into the game set switchScene, which lets onFrame fade the music, start the
 * screen fade and leave the scene load to a delayed call.
 */
#include "game/flow/mainmenuSc.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_DESCRIBE(mainmenuSc,
            SL_FIELDS(anim, startPos, continueBtn, aboutPanel, background, switchScene, aboutOpened,
                      contInt)
                SL_OPS(startNewGame, toRunaway, exitGame, aboutControl, delayToOp, delayToRunaway))

namespace {
const int kFade = Animator::hash("fade");
}

void mainmenuSc::onFirstFrame() {
    contInt = Prefs::getInt("continue", 0);
    if (continueBtn) continueBtn->setActive(contInt == 1);
}

void mainmenuSc::onFrame() {
    // The game scene locks the cursor; the menu needs it.
    Application::setCursorLocked(false);
    // At 0.5 a frame, full volume 1.0 is silent after two frames; the max keeps it from going
    // below zero.
    if (switchScene && background)
        background->volume = std::max(0.0f, background->volume - kMusicStep);
}

void mainmenuSc::startNewGame() {
    // With "alreadyPlayed" gone, saveAndLoad takes its first-run branch and places the player at
    // its own starting position.
    for (const char* key : {"continue", "playerX", "playerY", "playerZ", "alreadyPlayed"})
        Prefs::deleteKey(key);
    switchScene = true;
    Prefs::setFloat("playerX", startPos.x);
    Prefs::setFloat("playerY", startPos.y);
    Prefs::setFloat("playerZ", startPos.z);
    if (anim) anim->setBool(kFade, true);
    Prefs::setInt("continue", 1);
    // Written out now, before the delayed scene load.
    Prefs::save();
    callLater("delayToOp", kSwitchDelay);
}

void mainmenuSc::toRunaway() {
    switchScene = true;
    if (anim) anim->setBool(kFade, true);
    callLater("delayToRunaway", kSwitchDelay);
}

void mainmenuSc::exitGame() {
    Application::quit();
}

void mainmenuSc::aboutControl() {
    if (aboutPanel) aboutPanel->setActive(!aboutOpened);
    aboutOpened = !aboutOpened;
}

void mainmenuSc::delayToOp() {
    Scenes::load(kOpeningScene);
}

void mainmenuSc::delayToRunaway() {
    Scenes::load(kGameScene);
}

}  // namespace game
