// The main menu's loader: applies the menu's graphics choice at launch and marks the first
// launch under "adplayed".
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class dataLoader : public platform::Behaviour {
    SL_TYPE(dataLoader)
  public:
    // Value "adplayed" holds after the first launch.
    static constexpr int kLaunchedMark = 3;
    // Quality index a first launch applies.
    static constexpr int kFirstLaunchGraphics = 1;

    int SceneIndex = 0;  // kept with the scene; not used
    int GraphicIndex = 0;
    int alreadyPlayed = 0;

    void onFirstFrame() override;

    void gameExit();
    void LoadContinue();
};

}  // namespace game
