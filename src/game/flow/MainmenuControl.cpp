/*
 * Menu actions for the scene's buttons: PlayGame only schedules subLoad, which loads the opening
 * scene once kPlayDelay has passed.
 */
#include "game/flow/MainmenuControl.h"

#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_DESCRIBE(MainmenuControl,
            SL_FIELDS(tuto, isOpened) SL_OPS(PlayGame, GameQuit, tutoOpen, subLoad))

void MainmenuControl::PlayGame() {
    callLater("subLoad", kPlayDelay);
}

void MainmenuControl::GameQuit() {
    Application::quit();
}

void MainmenuControl::tutoOpen() {
    if (tuto) tuto->setActive(!isOpened);
    // The flag flips even when no panel is assigned.
    isOpened = !isOpened;
}

void MainmenuControl::subLoad() {
    Scenes::load(kOpeningScene);
}

}  // namespace game
