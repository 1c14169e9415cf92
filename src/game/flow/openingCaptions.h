// The opening's story, one caption at a time: each call of nextCaption (an animation event
// of the opening's timeline) shows the next line, fading it in.
#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class openingCaptions : public platform::Behaviour {
    SL_TYPE(openingCaptions)
  public:
    platform::Ref<platform::Text> caption;
    std::vector<std::string> lines;
    float fadeSeconds = 0.6f;
    int shown = -1;  // index of the line on screen; -1 before the first

    void onLateFrame() override;

    void nextCaption();

  private:
    float shownFor_ = 0;
};

}  // namespace game
