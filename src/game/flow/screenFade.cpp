/*
 * Moves the image's alpha each late frame toward opaqueAlpha or zero, whichever the animator's
 * bool selects, and activates reveal at full opacity.
 */
#include "game/flow/screenFade.h"

#include <algorithm>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

SL_DESCRIBE(screenFade, SL_FIELDS(parameter, seconds, opaqueAlpha, reveal))

void screenFade::onCreate() {
    id_ = Animator::hash(parameter);
}

void screenFade::onLateFrame() {
    Image* image = getComponent<Image>();
    Animator* anim = getComponent<Animator>();
    if (!image || !anim) return;
    const float target = anim->getBool(id_) ? opaqueAlpha : 0.0f;
    // Unscaled, so a fade started at a paused moment still finishes.
    const float step = seconds > 0 ? Time::unscaledDeltaTime() * opaqueAlpha / seconds : 1.0f;
    // With the default values a 0.016 s frame changes alpha by 0.02; the clamp lands exactly on
    // target, which the reveal test below relies on.
    float& a = image->colour.a;
    a = a < target ? std::min(target, a + step) : std::max(target, a - step);
    if (reveal && target > 0 && a >= target && !reveal->activeSelf()) reveal->setActive(true);
}

}  // namespace game
