/*
 * Collects the widgets and their authored alphas once, then scales them all by one shared alpha
 * that follows an animator bool.
 */
#include "game/level/iconFader.h"

#include <algorithm>

#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_DESCRIBE(iconFader, SL_FIELDS(fadeSpeed, alpha))

namespace {
constexpr int kFade = Animator::hash("fade");
}

void iconFader::onFirstFrame() {
    anim_ = getComponent<Animator>();
    std::vector<Image*> imgs;
    std::vector<Text*> txts;
    gameObject().getComponentsInChildren<Image>(imgs, true);
    gameObject().getComponentsInChildren<Text>(txts, true);
    for (Image* i : imgs) {
        images_.emplace_back(i);
        imageAlpha_.push_back(i->colour.a);
    }
    for (Text* t : txts) {
        texts_.emplace_back(t);
        textAlpha_.push_back(t->colour.a);
    }
    // Needed at the start: onFrame returns early while alpha equals the goal, so icons starting at
    // 0 would stay visible.
    apply();
}

void iconFader::onFrame() {
    const float goal = anim_ && anim_->getBool(kFade) ? 1.0f : 0.0f;
    if (alpha == goal) return;
    const float step = fadeSpeed * Time::deltaTime();
    // Clamping lands exactly on the goal, which the equality test above relies on. At speed 4 and
    // 0.1 s frames alpha goes 0, 0.4, 0.8, 1.
    alpha = goal > alpha ? std::min(goal, alpha + step) : std::max(goal, alpha - step);
    apply();
}

void iconFader::apply() {
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (Image* img = images_[i].get()) img->colour.a = imageAlpha_[i] * alpha;
    for (std::size_t i = 0; i < texts_.size(); ++i)
        if (Text* t = texts_[i].get()) t->colour.a = textAlpha_[i] * alpha;
}

}  // namespace game
