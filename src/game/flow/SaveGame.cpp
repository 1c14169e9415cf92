#include "game/flow/SaveGame.h"

using namespace platform;

namespace game {

Ref<SaveGame> SaveGame::inst;

void SaveGame::describe(TypeBuilder& t) {
    t.field("rain", &SaveGame::rain).field("rainInt", &SaveGame::rainInt);
}
SL_REGISTER(SaveGame)
static const bool g_saveGameInst = registerStatic("SaveGame.inst", &SaveGame::inst);

void SaveGame::onCreate() {
    inst = this;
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
