/*
 * Turns the facing and the movement along z into a push or a pull once per physics step, and
 * writes the answer to the player's animator. The facing flags come from the yaw of cube, the
 * movement flags from the change in this object's own z, and the two pairs are compared last. Life
 * gates the outcome: without isMoving both movement flags drop, and without interactingWithObj
 * both animator flags go off and the sound stops. The step itself only stops the sound; playSound
 * is registered as an operation.
 */
#include "game/player/PushPullDetector.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "platform/Animation.h"

using namespace platform;

namespace game {

SL_INSTANCE(PushPullDetector, inst)

SL_DESCRIBE(PushPullDetector,
            SL_FIELDS(lastFrameZPosition, cube, isInteracting, isPushing, isPulling, facingForward,
                      facingBackward, playerRotationY, movingForward, movingBackward, audioManager)
                SL_OPS(FaceDirection, playSound, stopSound))

void PushPullDetector::onCreate() {
    claimInstance(inst, *this);
    push2Id_ = Animator::hash("push2");
    pull2Id_ = Animator::hash("pull2");
}

void PushPullDetector::onFirstFrame() {
    audioManager = gameObject().getComponent<AudioManager>();
}

// A yaw outside 0..360, such as -10, passes neither test and keeps the previous facing.
void PushPullDetector::FaceDirection(float yaw) {
    if ((yaw >= 270.0f && yaw <= 360.0f) || (yaw >= 0.0f && yaw <= 90.0f)) {
        facingForward = true;
        facingBackward = false;
    }
    if ((yaw >= 90.0f && yaw <= 180.0f) || (yaw >= 180.0f && yaw <= 270.0f)) {
        facingForward = false;
        facingBackward = true;
    }
}

void PushPullDetector::playSound() {
    if (audioManager) audioManager->Play("push");
}

void PushPullDetector::stopSound() {
    if (audioManager) audioManager->Stop("push");
}

void PushPullDetector::onPhysicsStep() {
    if (cube) FaceDirection(cube->transform().eulerAngles().y);

    const float z = transform().position().z;
    const float dz = z - lastFrameZPosition;
    // Stored ahead of the early returns below, so the next dz spans one step even while there is
    // no player.
    lastFrameZPosition = z;
    // An unchanged z keeps the last direction, so one step without displacement does not end a
    // push.
    if (dz > 0.0f) {
        movingForward = true;
        movingBackward = false;
    } else if (dz < 0.0f) {
        movingForward = false;
        movingBackward = true;
    }

    Life* life = Life::inst.get();
    if (!life) {
        if (!reportedMissing_) {
            DebugManager::LogError("PushPullDetector: no player controller in the scene");
            reportedMissing_ = true;
        }
        return;
    }
    if (!life->isMoving) movingForward = movingBackward = false;

    Animator* anim = life->animator.get();
    auto set = [&](int id, bool v) {
        if (anim) anim->setBool(id, v);
    };

    if (!life->interactingWithObj) {
        isInteracting = false;
        stopSound();
        set(push2Id_, false);
        set(pull2Id_, false);
        stopSound();
        return;
    }

    // Matching signs mean a push: facing backward at yaw 180 while z drops from 3.0 to 2.9 pushes,
    // and the same drop while facing forward pulls.
    if ((facingForward && movingForward) || (facingBackward && movingBackward)) {
        DebugManager::Log("Real Pushing");
        set(pull2Id_, false);
        set(push2Id_, true);
        isInteracting = true;
    } else if ((facingForward && movingBackward) || (facingBackward && movingForward)) {
        DebugManager::Log("Real Pulling");
        set(push2Id_, false);
        set(pull2Id_, true);
        isInteracting = true;
    } else {
        set(push2Id_, false);
        set(pull2Id_, false);
        isInteracting = false;
        stopSound();
    }
}

}  // namespace game
