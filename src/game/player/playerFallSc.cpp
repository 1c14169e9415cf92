/*
 * Watches the player's vertical speed each frame, clears the fall flag on the ground, and in the
 * air starts the fall animation and ends the jump.
 */
#include "game/player/playerFallSc.h"

#include "game/player/Life.h"
#include "platform/Animation.h"

using namespace platform;

namespace game {

namespace {
constexpr int kFall = Animator::hash("fall");
constexpr int kToIdle = Animator::hash("toIdle");
// Same string and number as kFall, but this one is passed to crossFade as a state, the other to
// setBool as a parameter.
constexpr int kFallState = Animator::hash("fall");
}  // namespace

SL_DESCRIBE(playerFallSc,
            SL_FIELDS(controller, jumpSmoothTime, lastVerticalVelocity) SL_OPS(falseToIdle))

void playerFallSc::onFirstFrame() {
    controller = gameObject().getComponent<CharacterMover>();
}

void playerFallSc::onFrame() {
    Life* life = Life::inst;
    if (!controller || !life) return;
    Animator* anim = life->animator;
    const float vy = controller->velocity().y;
    if (controller->isGrounded()) {
        if (anim) anim->setBool(kFall, false);
        return;
    }
    // lastVerticalVelocity is only read here and acts as a threshold: at 0, a vy of -0.2 goes on
    // and 0.2 returns.
    if (!(vy < lastVerticalVelocity)) return;
    // A ledge climb is not a fall.
    if (life->isLedgeClimbing) return;
    if (life->Jdepth > 1.0f && anim) anim->crossFade(kFallState, jumpSmoothTime);
    // Coming down ends the long jump, animated or not.
    life->endJump();
}

void playerFallSc::falseToIdle() {
    if (Life::inst && Life::inst->animator) Life::inst->animator->setBool(kToIdle, false);
}

}  // namespace game
