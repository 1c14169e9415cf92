#include "game/player/PushPullDetector.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "platform/Animation.h"

using namespace platform;

namespace game {

Ref<PushPullDetector> PushPullDetector::inst;

void PushPullDetector::describe(TypeBuilder& t) {
    t.field("lastFrameZPosition", &PushPullDetector::lastFrameZPosition)
        .field("cube", &PushPullDetector::cube)
        .field("isInteracting", &PushPullDetector::isInteracting)
        .field("isPushing", &PushPullDetector::isPushing)
        .field("isPulling", &PushPullDetector::isPulling)
        .field("facingForward", &PushPullDetector::facingForward)
        .field("facingBackward", &PushPullDetector::facingBackward)
        .field("playerRotationY", &PushPullDetector::playerRotationY)
        .field("movingForward", &PushPullDetector::movingForward)
        .field("movingBackward", &PushPullDetector::movingBackward)
        .field("audioManager", &PushPullDetector::audioManager)
        .op("FaceDirection", &PushPullDetector::FaceDirection)
        .op("playSound", &PushPullDetector::playSound)
        .op("stopSound", &PushPullDetector::stopSound);
}
SL_REGISTER(PushPullDetector)
static const bool g_pushPullDetectorInst =
    registerStatic("PushPullDetector.inst", &PushPullDetector::inst);

void PushPullDetector::onCreate() {
    inst = this;
    push2Id_ = Animator::hash("push2");
    pull2Id_ = Animator::hash("pull2");
}

void PushPullDetector::onFirstFrame() {
    audioManager = gameObject().getComponent<AudioManager>();
}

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
    lastFrameZPosition = z;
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
