/*
 * FlashController raises an animator bool and lowers it from a routine, while flashFader polls its
 * own animator's state each late frame and sets the image's alpha from it. Neither calls the
 * other; the animator is the only link.
 */
#include "game/level/FlashController.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

SL_DESCRIBE(FlashController, SL_FIELDS(anim) SL_OPS(playFlash))
SL_INSTANCE(FlashController, instance)
SL_DESCRIBE(flashFader, SL_FIELDS(peakAlpha, fadeSeconds))

namespace {
constexpr int kFlash = Animator::hash("flash");
}  // namespace

void FlashController::onCreate() {
    claimInstance(instance, *this);
}

void FlashController::playFlash() {
    if (!anim) return;
    anim->setBool(kFlash, true);
    startRoutine(flashRoutine());
}

Routine FlashController::flashRoutine() {
    co_await seconds(0.5f);
    if (anim) anim->setBool(kFlash, false);
}

void flashFader::onLateFrame() {
    Image* image = getComponent<Image>();
    Animator* a = getComponent<Animator>();
    if (!image || !a) return;
    if (a->isInState(kFlash)) {
        image->colour.a = peakAlpha;
        return;
    }
    // The fade is linear: with 0.85 and 0.3 s, a frame of 0.02 s removes about 0.057, so clearing
    // takes about 15 frames. A fadeSeconds of zero or less removes 1.0 at once, which also avoids
    // dividing by zero.
    const float step = fadeSeconds > 0 ? peakAlpha * Time::deltaTime() / fadeSeconds : 1.0f;
    image->colour.a = std::max(0.0f, image->colour.a - step);
}

}  // namespace game
