#include "game/flow/fadeInNotice.h"

#include <algorithm>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

SL_DESCRIBE(fadeInNotice, )

namespace {
constexpr int kFadeIn = Animator::hash("fadeIn");
constexpr float kFadeSeconds = 0.3f;
constexpr float kFadeOutSeconds = 0.25f;
// Length of the "fadeIn" clip of animators/saved_notice.json.
constexpr float kStateSeconds = 2.0f;
}  // namespace

void fadeInNotice::onLateFrame() {
    Text* text = getComponent<Text>();
    Animator* anim = getComponent<Animator>();
    if (!text || !anim) return;
    // The notice's only way in is the cross-fade into "fadeIn" (its other state has no
    // transitions of its own), so a transition under way is the notice arriving.
    const bool arriving = anim->isInTransition();
    const bool showing = anim->isInState(kFadeIn);
    if (!arriving && !showing) {
        shownFor_ = 0;
        text->colour.a = 0;
        return;
    }
    shownFor_ += Time::deltaTime();
    float alpha = std::min(shownFor_ / kFadeSeconds, 1.0f);
    if (showing && !arriving) {
        const float left = (1.0f - anim->currentNormalizedTime()) * kStateSeconds;
        alpha = std::min(alpha, left / kFadeOutSeconds);
    }
    text->colour.a = std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace game
