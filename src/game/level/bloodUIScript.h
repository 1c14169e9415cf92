// A robot's health bar: the slider shows the robot controller's "blood" every frame.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class bloodUIScript : public platform::Behaviour {
    SL_TYPE(bloodUIScript)
  public:
    platform::Ref<platform::Slider> Blood;
    // The robot's controller. It is read through its registered field "blood" (a float or
    // an int), so the bar works with any component that registers one.
    platform::Ref<platform::Behaviour> cont;

    void onFrame() override;

  private:
    const platform::TypeInfo* readType_ = nullptr;  // the type `blood_` was looked up for
    const platform::FieldInfo* blood_ = nullptr;
    bool reported_ = false;
};

}  // namespace game
