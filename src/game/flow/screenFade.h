// A full-screen image that follows one bool of its object's animator: it fades to opaque
// while the bool is true and back to clear while it is false. The menus' fade to black and
// the end screen are drawn this way.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class screenFade : public platform::Behaviour {
    SL_TYPE(screenFade)
  public:
    std::string parameter = "fade";
    float seconds = 0.8f;  // from clear to opaque
    float opaqueAlpha = 1.0f;
    // Shown once the image is fully opaque (the end screen's words and buttons); optional.
    platform::Ref<platform::GameObject> reveal;

    void onCreate() override;
    void onLateFrame() override;

  private:
    int id_ = 0;
};

}  // namespace game
