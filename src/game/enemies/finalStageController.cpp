/*
 * Keeps the count of hearts and ends the fight when it reaches zero by raising Life's dead flag.
 * minusLife fades a heart, lowers lifeLeft and books delayHideHeart, which brings the icons in
 * line with the count. randomStamp picks a press, but only while canStartProcess is set. onFrame
 * does the zero-hearts work on each frame for as long as lifeLeft stays at zero or below.
 */
#include "game/enemies/finalStageController.h"

#include "game/audio/AudioManager.h"
#include "game/enemies/LaserLife.h"
#include "game/enemies/stampController.h"
#include "game/player/Life.h"
#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_DESCRIBE(finalStageController, SL_FIELDS(stampDecisions, stamps, canStartProcess, heart1, heart2,
                                            heart3, lifeLeft, heart1Anim, heart2Anim, heart3Anim)
                                      SL_OPS(minusLife, delayHideHeart, randomStamp))
SL_INSTANCE(finalStageController, inst)

namespace {
constexpr int kFade = Animator::hash("fade");
constexpr int kMove = Animator::hash("move");
}  // namespace

GameObject* finalStageController::heart(int number) const {
    switch (number) {
        case 1:
            return heart1.get();
        case 2:
            return heart2.get();
        case 3:
            return heart3.get();
        default:
            return nullptr;
    }
}

Animator* finalStageController::heartAnim(int number) const {
    switch (number) {
        case 1:
            return heart1Anim.get();
        case 2:
            return heart2Anim.get();
        case 3:
            return heart3Anim.get();
        default:
            return nullptr;
    }
}

void finalStageController::onCreate() {
    claimInstance(inst, *this);
    if (heart1) heart1Anim = heart1->getComponent<Animator>();
    if (heart2) heart2Anim = heart2->getComponent<Animator>();
    if (heart3) heart3Anim = heart3->getComponent<Animator>();
}

void finalStageController::onFirstFrame() {
    canStartProcess = false;
}

void finalStageController::minusLife() {
    // The fade must come before the count drops, since lifeLeft is also the number of the heart
    // being lost: at 3, heart 3 fades and the count becomes 2.
    if (lifeLeft >= 1 && lifeLeft <= 3)
        if (Animator* a = heartAnim(lifeLeft)) a->setBool(kFade, true);
    lifeLeft -= 1;
    callLater("delayHideHeart", 0.5f);
    if (AudioManager::inst) AudioManager::inst->Play("lose_life");
}

void finalStageController::delayHideHeart() {
    // Works from the count at the time of the call, not at the hit: two hits within half a second
    // take it from 3 to 1, and the first call already hides hearts 2 and 3. At 0 the hiding is
    // left to onFrame.
    if (lifeLeft < 1 || lifeLeft > 3) return;
    for (int n = 1; n <= 3; ++n)
        if (GameObject* h = heart(n)) h->setActive(n <= lifeLeft);
}

void finalStageController::randomStamp() {
    if (!canStartProcess || stamps.empty()) return;
    // With four presses the bounds are 0 and 3; an empty list would give -1, hence the test above.
    const int pick = Random::range(0, static_cast<int>(stamps.size()) - 1);
    GameObject* holder = stamps[static_cast<std::size_t>(pick)].get();
    if (stampController* press =
            holder ? holder->getComponentInChildren<stampController>() : nullptr)
        press->stampPlayer();
}

void finalStageController::onFrame() {
    if (lifeLeft > 0) return;
    for (int n = 1; n <= 3; ++n)
        if (GameObject* h = heart(n)) h->setActive(false);
    if (LaserLife* lasers = LaserLife::inst) {
        lasers->anim->setBool(kMove, false);
        lasers->laserDead();
    }
    if (Life::inst) Life::inst->dead = true;
}

}  // namespace game
