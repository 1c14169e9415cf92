// Mutes and unmutes the whole game through the music and effects mixers (the pause screen).
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class stopAllAudio : public platform::Behaviour {
    SL_TYPE(stopAllAudio)
  public:
    // Every audio source in the scene on the first frame.
    std::vector<platform::Ref<platform::AudioSource>> audioSources;
    // Group given to the sources that have none ("Music", or "Mixer/Group").
    std::string mixer;
    platform::Asset<platform::AudioMixer> main_mixer;
    platform::Asset<platform::AudioMixer> sfx_mixer;

    void onFirstFrame() override;

    // Both mixers to -80 dB.
    void stopAllAudiosInGame();
    // Both mixers back to 0 dB.
    void replayAllAudio();

  private:
    void setVolume(float dB);
};

}  // namespace game
