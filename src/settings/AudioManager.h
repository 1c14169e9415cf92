// The named sound registry: every Sound gets an audio source of its own on creation, and
// any component plays or stops it by name.
#pragma once

#include <string_view>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class AudioManager : public platform::Behaviour {
    SL_TYPE(AudioManager)
public:
    static platform::Ref<AudioManager> inst;

    void Play(std::string_view name);
    void Stop(std::string_view name);
};

}  // namespace game
