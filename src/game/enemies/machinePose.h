// What moves the machine room's pieces: the presses, the lasers, the door and the way-on
// block are placed from their animator's state, so a piece is always at a pose its state
// gives and never drifts however often it is stopped and started.
#pragma once

#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"

namespace game {

// Puts its object at its rest position plus `travel` × the curve's amount while `anim` is in
// `state` (by the state's normalized time; looping when `loop`), and at rest otherwise. The
// curve is linear between the keys `times` (0..1, increasing) and `amounts`.
class statePose : public platform::Behaviour {
    SL_TYPE(statePose)
  public:
    platform::Ref<platform::Animator> anim;
    std::string state;
    platform::Vec3 travel;
    std::vector<float> times;
    std::vector<float> amounts;
    bool loop = false;
    // Local position at the start, taken on creation.
    platform::Vec3 restPosition;

    void onCreate() override;
    void onLateFrame() override;

    // The curve's amount at normalized time t.
    float amountAt(float t) const;

  private:
    int stateId_ = 0;
};

// Asks the machine room for a stamp at a steady beat while the machinery runs.
class pressTimer : public platform::Behaviour {
    SL_TYPE(pressTimer)
  public:
    float interval = 1.0f;
    float elapsed = 0;

    void onFrame() override;
};

// A press of the practice hall: warning sparks, a second later the stamp, at its own beat
// from the start. What it costs is up to the volume under it.
class pressRhythm : public platform::Behaviour {
    SL_TYPE(pressRhythm)
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::ParticleSystem> foreSpark;
    float period = 3.0f;
    // Where in its beat the press starts, in seconds.
    float offset = 0;
    float elapsed = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void delayStamp();
};

// A beam of the practice hall: it kills the player it meets, unless the player is in a jump
// in place, and brings the player back through `respawn` 3 s later.
class laserTrap : public platform::Behaviour {
    SL_TYPE(laserTrap)
  public:
    // The object carrying the Respawn component to call.
    platform::Ref<platform::GameObject> respawn;

    void onTriggerEnter(platform::Collider& other) override;
    void subRespawn();
};

// One beam of the machine room's lasers: what meets it meets the room's LaserLife. The beams
// hang under the lasers' rig, which has no rigid body to gather their trigger events, so
// each beam hears its own and hands them on to the one LaserLife of the room.
class laserBeam : public platform::Behaviour {
    SL_TYPE(laserBeam)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// On a heart icon: its image fades out while its animator is in state "fade".
class heartFader : public platform::Behaviour {
    SL_TYPE(heartFader)
  public:
    float fadeSeconds = 0.4f;
    float alpha = 1;

    void onLateFrame() override;
};

}  // namespace game
