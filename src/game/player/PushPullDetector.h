// Tells pushing from pulling while a crate is held: compares the way the player faces with
// the way it moves along the lane, drives the player's "push2"/"pull2" flags and the
// scraping sound.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class AudioManager;

class PushPullDetector : public platform::Behaviour {
    SL_TYPE(PushPullDetector)
  public:
    // This object's z in the previous physics step.
    float lastFrameZPosition = 0.0f;
    // Whose yaw gives the facing (the player's turning body).
    platform::Ref<platform::GameObject> cube;
    // The single live detector.
    static platform::Ref<PushPullDetector> inst;
    // A push or a pull is under way; drives the scraping sound.
    bool isInteracting = false;
    bool isPushing = false;  // not read
    bool isPulling = false;  // not read
    bool facingForward = false;
    bool facingBackward = false;
    float playerRotationY = 0.0f;  // not read
    bool movingForward = false;
    bool movingBackward = false;
    // The sound registry on this object (holds "push").
    platform::Ref<AudioManager> audioManager;

    void onCreate() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;

    // Facing flags from a yaw in degrees: 270..360 and 0..90 forward, 90..270 backward (the
    // shared ends 90 and 270 end up backward).
    void FaceDirection(float yaw);
    void playSound();
    void stopSound();

  private:
    int push2Id_ = 0, pull2Id_ = 0;
    bool reportedMissing_ = false;
};

}  // namespace game
