// The door into the machine room: walking through it drops the door behind the player,
// sounds the horn, shows the hearts, fades the music out and starts the machinery 3 s later.
// A death re-arms it and brings the music back.
#pragma once

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class AudioManager;

class finalDoorTrigger : public platform::Behaviour {
    SL_TYPE(finalDoorTrigger)
  public:
    static platform::Ref<finalDoorTrigger> inst;

    // The door's animator; bool "fall".
    platform::Ref<platform::Animator> animator;
    // True from the player's entry until a death; the funnel takes damage only then.
    bool triggered = false;
    // The level music's object (optional) and its source, fetched on creation.
    platform::Ref<platform::GameObject> backgroundAudio;
    platform::Ref<platform::AudioSource> backgroundAudioSource;
    platform::Ref<platform::GameObject> heartUI;
    bool resetHearts = false;
    platform::Ref<platform::GameObject> heart1;
    platform::Ref<platform::GameObject> heart2;
    platform::Ref<platform::GameObject> heart3;
    platform::Ref<AudioManager> playerAudioManager;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    void delayStartFinal();
    void delaDrum();

  private:
    void findPlayerSounds();
};

}  // namespace game
