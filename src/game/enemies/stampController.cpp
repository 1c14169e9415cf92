/*
 * Takes a press from a random draw to a stamp and its hit. stampPlayer passes a draw to decide,
 * which may start the sparks and queue delayStamp to play the animation. A collision with the
 * player takes a life from the shared finalStageController, then isHitted blocks further losses
 * until stopShake or subRespawn clears it.
 */
#include "game/enemies/stampController.h"

#include "game/enemies/LaserLife.h"
#include "game/enemies/finalDoorTrigger.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/funnelLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/level/FlashController.h"
#include "game/level/camShaker.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(stampController, SL_FIELDS(anim, stampThePlayer, distance, leftStamp, rightStamp,
                                       isMiddleStamp, isHitted, randomDecision, respawn, foreSpark)
                                 SL_OPS(stampPlayer, delayStamp, returnDelay, returnToIdle, shake,
                                        stopShake, subRespawn))
SL_DESCRIBE(getChildStamp, SL_OPS(stampRandom))
SL_DESCRIBE(stampTrigger, )

namespace {
constexpr int kStamp = Animator::hash("stamp");
constexpr int kFall = Animator::hash("fall");
}  // namespace

void stampController::onFirstFrame() {
    // Replaces any value the described field was given, so delayStamp fades to "stamp" regardless.
    stampThePlayer = Animator::hash("stamp");
}

void stampController::onFrame() {
    if (Life::inst)
        distance = (Life::inst->transform().position() - transform().position()).magnitude();
}

void stampController::stampPlayer() {
    // No draw is made unless the stage exists and allows it, nor after the funnel has exploded.
    if (!finalStageController::inst || !finalStageController::inst->canStartProcess) return;
    if (funnelLife::inst && funnelLife::inst->isExploded) return;
    decide(Random::range(0, 9));
}

// Skips the stage checks in stampPlayer, so a direct caller can force an outcome: 5 starts a
// stamp, while 4 only records the draw.
bool stampController::decide(int draw) {
    randomDecision = draw;
    if (draw != 1 && draw != 5 && draw != 8) return false;
    foreSpark->play();
    callLater("delayStamp", 1.0f);
    return true;
}

void stampController::delayStamp() {
    anim->crossFade(stampThePlayer, 0.2f);
    foreSpark->stop();
}

void stampController::returnDelay() {
    callLater("returnToIdle", 1.0f);
}

void stampController::returnToIdle() {
    anim->setBool(kStamp, false);
}

// on collision enter.
void stampController::onCollisionEnter(const Collision& collision) {
    if (!hazards::isPlayer(collision)) return;
    finalStageController* stage = finalStageController::inst;
    if (!stage) return;
    // Repeated contacts in one stamp cost one life: lifeLeft goes from 3 to 2 and stays there
    // until the flag is cleared.
    if (!isHitted) {
        stage->minusLife();
        if (FlashController::instance) FlashController::instance->playFlash();
        isHitted = true;
    }
    // Outside the guard, so it is also checked on contacts that cost nothing.
    if (stage->lifeLeft <= 0 && LaserLife::inst) LaserLife::inst->laserDead();
}

void stampController::shake() {
    if (camShaker::inst) camShaker::inst->VoltShake();
}

void stampController::stopShake() {
    if (camShaker::inst) camShaker::inst->cam_normal();
    isHitted = false;
}

void stampController::subRespawn() {
    isHitted = false;
    if (funnelLife::inst) funnelLife::inst->health = 100;
    hazards::respawnOn(respawn.get(), this);
    finalStageController* stage = finalStageController::inst;
    if (stage) stage->lifeLeft = 3;
    if (finalDoorTrigger::inst) finalDoorTrigger::inst->animator->setBool(kFall, false);
    // stampPlayer refuses to draw from here until canStartProcess is set true again.
    if (stage) stage->canStartProcess = false;
}

// Only the first child is asked; an empty holder or a child without a stampController does
// nothing.
void getChildStamp::stampRandom() {
    if (transform().childCount() == 0) return;
    if (auto* press = transform().child(0)->gameObject().getComponent<stampController>())
        press->stampPlayer();
}

}  // namespace game
