/*
 * Sets the animator's "pop" bool when a collider tagged "Player" or "stone" enters; other tags are
 * ignored, and a missing animator is logged rather than dereferenced.
 */
#include "game/enemies/pointTrapSc.h"

#include "game/debug/DebugManager.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

namespace {
constexpr int kPop = Animator::hash("pop");
}

SL_DESCRIBE(pointTrapSc, SL_FIELDS(anim))

// on trigger enter.
void pointTrapSc::onTriggerEnter(Collider& other) {
    const Transform& t = other.transform();
    if (!t.compareTag("Player") && !t.compareTag("stone")) return;
    if (!anim) {
        DebugManager::LogError("pointTrapSc: no trap animator set", this);
        return;
    }
    anim->setBool(kPop, true);
}

}  // namespace game
