// The main menu's graphics dropdown: lists the engine's quality levels, applies the chosen one
// and keeps it under "GraphicIndex" for the menu's loader to apply at the next launch.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class GraphicControl : public platform::Behaviour {
    SL_TYPE(GraphicControl)
  public:
    platform::Ref<platform::Dropdown> dropdown;

    void onFirstFrame() override;
    void onDestroy() override;

    // Selects the index in the dropdown and sets that engine quality level.
    void LoadGraphics(int index);
    // Sets the dropdown's value when the index is one of its options.
    void ChangeSelectedItem(int index);
    void OnDropdownValueChanged(int selectedQualityIndex);
    // One option per engine quality level, by name, in the engine's order.
    void InitializeDropdownOptions();
};

}  // namespace game
