#include "game/flow/SaveGame.h"

using namespace platform;

namespace game {

SL_INSTANCE(SaveGame, inst)

SL_DESCRIBE(SaveGame, SL_FIELDS(rain, rainInt))

void SaveGame::onCreate() {
    platform::claimInstance(inst, *this);
}

void SaveGame::onFrame() {
    // A scene without its rain has nothing to switch.
    if (!rain) return;
    if (rainInt != 0)
        rain->stop();
    else
        rain->play();
}

}  // namespace game
