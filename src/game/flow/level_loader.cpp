#include "game/flow/level_loader.h"

#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_INSTANCE(level_loader, inst)

SL_DESCRIBE(level_loader, SL_FIELDS(slider, loadUI) SL_OPS(load_level))

void level_loader::onCreate() {
    platform::claimInstance(inst, *this);
}

void level_loader::load_level(int sceneIndex) {
    startRoutine(loadAsynchronously(sceneIndex));
}

Routine level_loader::loadAsynchronously(int sceneIndex) {
    if (loadUI) loadUI->setActive(true);
    // A scene load replaces the scene at the end of the frame that asks for it, before that
    // frame is drawn; one frame with the screen up first, so the player sees it.
    co_await nextFrame();
    Scenes::load(sceneIndex);
    co_await nextFrame();
}

}  // namespace game
