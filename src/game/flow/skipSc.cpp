#include "game/flow/skipSc.h"

#include "platform/Engine.h"
#include "platform/Input.h"

using namespace platform;

namespace game {

SL_DESCRIBE(skipSc, SL_FIELDS(anim) SL_OPS(skip, switchScene))

namespace {
const int kFade = Animator::hash("fade");
}

void skipSc::onFrame() {
    // Every held frame schedules another switch; the first to run replaces the scene and the
    // rest go with it.
    if (Input::getKey(Key::Space) || Input::getKey(Key::Return)) skip();
}

void skipSc::skip() {
    if (anim) anim->setBool(kFade, true);
    callLater("switchScene", kSwitchDelay);
}

void skipSc::switchScene() {
    Scenes::load(Scenes::activeIndex() + 1);
}

}  // namespace game
