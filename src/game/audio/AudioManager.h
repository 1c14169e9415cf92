// The named sound registry: every Sound gets an audio source of its own on creation, and
// any component plays or stops it by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

// One named sound of a registry, edited in the scene data.
struct Sound {
    SL_RECORD(Sound)

    std::string name;  // compared exactly, case-sensitive
    platform::Asset<platform::AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // 0.1..3
    bool loop = false;
    // Kept with the scene data; every source goes to the registry's own group instead.
    std::string group;
    // Made by the registry on creation.
    platform::Ref<platform::AudioSource> source;
};

class AudioManager : public platform::Behaviour {
    SL_TYPE(AudioManager)
  public:
    // The registry created last.
    static platform::Ref<AudioManager> inst;

    // Output group of every source this registry makes ("SFX", or "Mixer/Group").
    std::string sfx_gp;
    std::vector<Sound> sounds;

    void onCreate() override;

    // Starts the first sound of that name from the beginning (a playing one restarts).
    void Play(std::string_view name);
    // Stops the first sound of that name.
    void Stop(std::string_view name);

    // The first record of that name, or nullptr.
    Sound* find(std::string_view name);

  private:
    Sound* lookUp(std::string_view name, const char* what);
};

}  // namespace game
