// The rain: a zone that stops it for good (the stopped state lives in the preferences, so
// it stays silent on every later visit and after a restart), and two switches a scene
// binds to an animation event or a control.
#pragma once

#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Registry.h"

namespace game {

// Scene binding "stopRain": writes the preferences key "rainInt" = 1.
class RainScript : public platform::Behaviour {
    SL_TYPE(RainScript)
  public:
    int rainInt = 0;
    platform::Ref<platform::ParticleSystem> rain;  // on this object, fetched on first frame

    void onFirstFrame() override;
    void stopRain();
};

// The zone that stops the rain: fades it out and silences its sound, and remembers it.
class RainControl : public platform::Behaviour {
    SL_TYPE(RainControl)
  public:
    platform::Ref<platform::GameObject> rain;       // carries the rain's animator
    int rainStopped = 0;                            // "rainStopped", read on first frame
    platform::Ref<platform::GameObject> rainSound;  // carries the rain's audio source

    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};

// Scene binding "stopRain": stops the particle system on this object.
class RainSc : public platform::Behaviour {
    SL_TYPE(RainSc)
  public:
    platform::Ref<platform::ParticleSystem> rain;

    void onFirstFrame() override;
    void stopRain();
};

}  // namespace game
