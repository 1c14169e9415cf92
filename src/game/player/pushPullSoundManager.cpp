/*
 * Copies the detector's isInteracting flag into an animator bool every frame, and passes that
 * animator's clip events back to the same detector, which does the sound work. Without a detector
 * all of this does nothing.
 */
#include "game/player/pushPullSoundManager.h"

#include "game/player/PushPullDetector.h"

using namespace platform;

namespace game {

SL_DESCRIBE(pushPullSoundManager, SL_FIELDS(pushPullSoundAnim) SL_OPS(playSound, stopSound))

void pushPullSoundManager::onCreate() {
    // Hashed once here so that onFrame need not hash the name every frame.
    playSoundId_ = Animator::hash("playSound");
}

void pushPullSoundManager::onFrame() {
    const PushPullDetector* detector = PushPullDetector::inst.get();
    if (!pushPullSoundAnim || !detector) return;
    pushPullSoundAnim->setBool(playSoundId_, detector->isInteracting);
}

void pushPullSoundManager::playSound() {
    if (PushPullDetector* detector = PushPullDetector::inst.get()) detector->playSound();
}

void pushPullSoundManager::stopSound() {
    if (PushPullDetector* detector = PushPullDetector::inst.get()) detector->stopSound();
}

}  // namespace game
