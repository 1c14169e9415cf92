// Loads a scene behind the loading screen.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace game {

class level_loader : public platform::Behaviour {
    SL_TYPE(level_loader)
  public:
    static platform::Ref<level_loader> inst;

    platform::Ref<platform::Slider> slider;  // kept with the scene; not used
    platform::Ref<platform::GameObject> loadUI;

    void onCreate() override;

    void load_level(int sceneIndex);
    platform::Routine loadAsynchronously(int sceneIndex);
};

}  // namespace game
