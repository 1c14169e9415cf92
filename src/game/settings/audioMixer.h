// Scene data about a mixer's sources; nothing in the game reads or writes it.
#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class audioMixer : public platform::Behaviour {
    SL_TYPE(audioMixer)
  public:
    std::vector<platform::Ref<platform::AudioSource>> sources;
    int volume = 0;
};

}  // namespace game
