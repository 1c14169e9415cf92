// Plays one clip on one given audio source (doors, the gun, the ending).
#pragma once

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class attachSound : public platform::Behaviour {
    SL_TYPE(attachSound)
  public:
    platform::Asset<platform::AudioClip> clip;
    platform::Ref<platform::AudioSource> source;

    // Puts the clip on the source and starts it from the beginning.
    void playSound();
    void stopSound();
};

}  // namespace game
