// The end of the opening: straight into the game scene.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class sceneSwitch : public platform::Behaviour {
    SL_TYPE(sceneSwitch)
  public:
    static constexpr int kGameScene = 2;

    void toRunaway();
};

}  // namespace game
