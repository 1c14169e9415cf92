// The in-game settings dropdown for the graphics quality (options low, medium, high).
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class GraphicsSettings : public platform::Behaviour {
    SL_TYPE(GraphicsSettings)
  public:
    platform::Ref<platform::Dropdown> graphicsDropdown;

    void onFirstFrame() override;
    void onDestroy() override;

    void OnGraphicsQualityChanged(int qualityIndex);
};

}  // namespace game
