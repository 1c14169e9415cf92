#include "game/flow/backTomain.h"

#include "game/flow/menuLinks.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace game {

SL_DESCRIBE(backTomain, SL_OPS(tomenu))

void backTomain::tomenu() {
    if (menuLinks::gameManager) {
        menuLinks::gameManager->toMainMenu();
        return;
    }
    // A scene without its game manager still lets the player out of the end screen.
    platform::logWarning("[backTomain] No game manager in this scene; loading the main menu");
    platform::Scenes::load(kMainMenuScene);
}

}  // namespace game
