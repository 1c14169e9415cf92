#include "game/flow/fadeInNotice.h"

#include <algorithm>

#include "platform/Animation.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

void fadeInNotice::describe(TypeBuilder&) {}
SL_REGISTER(fadeInNotice)

namespace {
constexpr int kFadeIn = Animator::hash("fadeIn");
}

void fadeInNotice::onLateFrame() {
    Text* text = getComponent<Text>();
    Animator* anim = getComponent<Animator>();
    if (!text || !anim) return;
    float alpha = 0;
    if (anim->isInState(kFadeIn)) {
        const float t = anim->currentNormalizedTime();
        alpha = std::clamp(std::min(t / 0.3f, (1.0f - t) / 0.25f), 0.0f, 1.0f);
    }
    text->colour.a = alpha;
}

}  // namespace game
