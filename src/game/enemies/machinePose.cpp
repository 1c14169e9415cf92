/*
 * Places the machine pieces from animator states, keeps the presses' beats, handles the beams and
 * fades the heart icons. Poses and fades are worked out in onLateFrame, while the beats count time
 * in onFrame. pressTimer asks finalStageController to pick a press, whereas pressRhythm drives its
 * own animator. laserTrap kills by itself; laserBeam only passes the contact to LaserLife.
 */
#include "game/enemies/machinePose.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/LaserLife.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/hazardCalls.h"
#include "game/level/FlashController.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UI.h"

using namespace platform;

namespace game {

SL_DESCRIBE(statePose, SL_FIELDS(anim, state, travel, times, amounts, loop, restPosition))
SL_DESCRIBE(pressTimer, SL_FIELDS(interval, elapsed))
SL_DESCRIBE(pressRhythm, SL_FIELDS(anim, foreSpark, period, offset, elapsed) SL_OPS(delayStamp))
SL_DESCRIBE(laserTrap, SL_FIELDS(respawn) SL_OPS(subRespawn))
SL_DESCRIBE(laserBeam, )
SL_DESCRIBE(heartFader, SL_FIELDS(fadeSeconds, alpha))

namespace {
constexpr int kStampState = Animator::hash("stamp");
constexpr int kFadeState = Animator::hash("fade");
}  // namespace

void statePose::onCreate() {
    // Rest position and state hash are taken once, so changing `state` later has no effect on the
    // pose.
    restPosition = transform().localPosition();
    stateId_ = Animator::hash(state);
}

float statePose::amountAt(float t) const {
    // The shorter list sets the number of keys: three times with two amounts use two keys.
    const std::size_t n = std::min(times.size(), amounts.size());
    if (n == 0) return 0;
    if (t <= times[0]) return amounts[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (t <= times[i]) {
            const float span = times[i] - times[i - 1];
            // With times 0 and 0.5 and amounts 0 and 1, t = 0.25 gives f = 0.5 and an amount of
            // 0.5.
            const float f = span > 0 ? (t - times[i - 1]) / span : 1.0f;
            return amounts[i - 1] + (amounts[i] - amounts[i - 1]) * f;
        }
    }
    return amounts[n - 1];
}

void statePose::onLateFrame() {
    float amount = 0;
    if (anim && anim->currentStateId(0) == stateId_) {
        float t = anim->currentNormalizedTime(0);
        // At a normalized time of 2.3 a looping state uses 0.3, while any other uses 1 and so
        // holds the end pose.
        t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
        amount = amountAt(t);
    }
    transform().setLocalPosition(restPosition + travel * amount);
}

void pressTimer::onFrame() {
    finalStageController* stage = finalStageController::inst;
    if (!stage || !stage->canStartProcess) {
        // Cleared while the machinery is off, so the first stamp comes a full interval after it
        // starts.
        elapsed = 0;
        return;
    }
    elapsed += Time::deltaTime();
    if (elapsed < interval) return;
    // Subtracting keeps the surplus, so the beat doesn't slip: 1.02 s against an interval of 1
    // leaves 0.02.
    elapsed -= interval;
    stage->randomStamp();
}

void pressRhythm::onFirstFrame() {
    // With an offset of 2 and a period of 3 the first sparks come after 1 s and the stamp a second
    // later.
    elapsed = offset;
}

void pressRhythm::onFrame() {
    elapsed += Time::deltaTime();
    if (elapsed < period) return;
    elapsed -= period;
    if (foreSpark) foreSpark->play();
    callLater("delayStamp", 1.0f);
}

void pressRhythm::delayStamp() {
    if (anim) anim->crossFade(kStampState, 0.2f);
    if (foreSpark) foreSpark->stop();
}

// on trigger enter.
void laserTrap::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || !Life::inst || Life::inst->dead) return;
    // Tested before the sound and flash, so a beam that is jumped gives no sign of a hit.
    if (hazards::playerJumpsInPlace()) return;
    hazards::playOnPlayer("laserDie", this);
    if (FlashController::instance) FlashController::instance->playFlash();
    if (hazards::killPlayer(this)) callLater("subRespawn", 3.0f);
}

void laserTrap::subRespawn() {
    hazards::respawnOn(respawn.get(), this);
}

// on trigger enter.
void laserBeam::onTriggerEnter(Collider& other) {
    if (LaserLife::inst) LaserLife::inst->onTriggerEnter(other);
}

void heartFader::onLateFrame() {
    auto* anim = getComponent<Animator>();
    const bool fading = anim && anim->currentStateId(0) == kFadeState;
    // With 0.4 s to fade and frames of 0.1 s the step is 0.25, so the icon is gone in four frames;
    // a fade time of 0 takes one frame. Outside the fade state alpha returns to 1 at once.
    const float step = fadeSeconds > 0 ? Time::deltaTime() / fadeSeconds : 1.0f;
    alpha = fading ? std::max(0.0f, alpha - step) : 1.0f;
    if (auto* image = getComponent<Image>()) image->colour.a = alpha;
}

}  // namespace game
