// Eases the hint icons in and out: follows the "fade" bool of the animator on its object and
// moves the alpha of the object's image and texts (and its children's) towards it.
#pragma once

#include <vector>

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class iconFader : public platform::Behaviour {
    SL_TYPE(iconFader)
  public:
    float fadeSpeed = 4;  // alpha per second
    float alpha = 0;

    void onFirstFrame() override;
    void onFrame() override;

  private:
    platform::Ref<platform::Animator> anim_;
    std::vector<platform::Ref<platform::Image>> images_;
    std::vector<platform::Ref<platform::Text>> texts_;
    std::vector<float> imageAlpha_, textAlpha_;  // the authored alpha of each, at full show
    void apply();
};

}  // namespace game
