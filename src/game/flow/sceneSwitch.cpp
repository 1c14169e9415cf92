/*
 * Loads the scene at the fixed index kGameScene, 2, on request.
 */
#include "game/flow/sceneSwitch.h"

#include "platform/Engine.h"

namespace game {

SL_DESCRIBE(sceneSwitch, SL_OPS(toRunaway))

void sceneSwitch::toRunaway() {
    platform::Scenes::load(kGameScene);
}

}  // namespace game
