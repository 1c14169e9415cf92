// Reports a slider's new value through the logging gate; bound to a slider in scene data.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class volumeSliderSc : public platform::Behaviour {
    SL_TYPE(volumeSliderSc)
  public:
    void OnSliderValueChanged(float value);
};

}  // namespace game
