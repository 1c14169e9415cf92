// A stamping press of the machine room: asked to stamp, it comes down three times in ten,
// after a second of warning sparks. Its first hit on the player costs a heart; it costs no
// further heart until it is cleared.
#pragma once

#include "platform/Animation.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"

namespace game {

class stampController : public platform::Behaviour {
    SL_TYPE(stampController)
  public:
    platform::Ref<platform::Animator> anim;
    // Id of the state "stamp", taken on first frame.
    int stampThePlayer = 0;
    float distance = 0;
    platform::Ref<platform::GameObject> leftStamp;
    platform::Ref<platform::GameObject> rightStamp;
    bool isMiddleStamp = false;
    bool isHitted = false;
    int randomDecision = 0;
    // The Respawn component to call.
    platform::Ref<platform::Behaviour> respawn;
    // The warning sparks before a stamp.
    platform::Ref<platform::ParticleSystem> foreSpark;

    void onFirstFrame() override;
    void onFrame() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    void stampPlayer();
    // Starts a stamp when the draw (0..9) is one of 1, 5 and 8; true when it did.
    bool decide(int draw);
    void delayStamp();
    void returnDelay();
    void returnToIdle();
    void shake();
    void stopShake();
    void subRespawn();
};

// A holder whose first child is a press.
class getChildStamp : public platform::Behaviour {
    SL_TYPE(getChildStamp)
  public:
    void stampRandom();
};

class stampTrigger : public platform::Behaviour {
    SL_TYPE(stampTrigger)
};

}  // namespace game
