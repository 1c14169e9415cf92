/*
 * Moves the image's opacity one step per late frame towards a target, keeping no progress beyond
 * the opacity itself.
 */
#include "game/flow/overlayFade.h"

#include <algorithm>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

SL_DESCRIBE(overlayFade, SL_FIELDS(fadeSeconds, maxAlpha))

namespace {
constexpr int kFade = Animator::hash("fade");
}

void overlayFade::onLateFrame() {
    Image* image = getComponent<Image>();
    Animator* anim = getComponent<Animator>();
    if (!image || !anim) return;
    const float target = anim->getBool(kFade) ? maxAlpha : 0.0f;
    // With maxAlpha 1, fadeSeconds 0.5 and a 0.02 s frame, the step is 0.04.
    const float step =
        fadeSeconds > 0 ? maxAlpha * Time::unscaledDeltaTime() / fadeSeconds : maxAlpha;
    float& a = image->colour.a;
    a = a < target ? std::min(a + step, target) : std::max(a - step, target);
}

}  // namespace game
