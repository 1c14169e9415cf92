// Life's climbing, hanging and ledge operations. Most are called by the player's animation
// clips; objClimb comes from the climbing system and LedgeClimb from the jump-ledge detector.
#include "game/player/Life.h"

using namespace platform;

namespace game {

namespace {

constexpr int kHangParam = Animator::hash("hang");
constexpr int kClimbParam = Animator::hash("climb");
constexpr int kHangIdleState = Animator::hash("hang idle");

// How long the cross-fades into the climb and the ledge hang take, as a fraction of the
// state's length.
constexpr float kClimbFade = 0.4f;
constexpr float kHangIdleFade = 0.05f;
// The mover comes back this long after a ledge climb starts.
constexpr float kLedgeClimbMoverDelay = 1.5f;

void setMover(Life& life, bool on) {
    if (life.controller) life.controller->setEnabled(on);
}

void setBool(Life& life, int id, bool value) {
    if (life.animator) life.animator->setBool(id, value);
}

}  // namespace

void Life::hang() {
    isHanging = true;
    setBool(*this, kHangParam, true);
    isfalling = false;
    setMover(*this, false);
}

void Life::Climb() {
    if (isHanging && animator) animator->crossFade(climbAnimation, kClimbFade);
}

void Life::climbtwo() {
    if (animator) animator->crossFade(climbAnimation, kClimbFade);
}

void Life::OffHanging() {
    setMover(*this, true);
    setBool(*this, kHangParam, false);
    isHanging = false;
    isfalling = false;
    isCLimbing = false;
    deadlyFall = false;
}

void Life::climbOffObj() {
    setMover(*this, true);
    setBool(*this, kClimbParam, false);
    isHanging = false;
    isfalling = false;
    isCLimbing = false;
    deadlyFall = false;
    isLedgeClimbing = false;
}

void Life::renableController() {
    setMover(*this, true);
    climbOffObj();
}

void Life::untriggerClimb() {
    isCLimbing = true;
}

void Life::LedgeClimb() {
    isLedgeClimbing = true;
    isPushing = false;
    if (animator) animator->crossFade(kHangIdleState, kHangIdleFade);
    setMover(*this, false);
    startRoutine(enableController(kLedgeClimbMoverDelay));
}

void Life::objClimb() {
    isPushing = false;
    // Let go of any crate before climbing.
    if (joint) joint->connectedBody = nullptr;
    interactingWithObj = false;
    isPulling = false;
    setMover(*this, false);
    setBool(*this, kClimbParam, true);
}

}  // namespace game
