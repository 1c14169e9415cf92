// The footstep player: the run and crouch-walk clips call Step() at each foot fall, and it
// plays the footstep sound once on its source, over whatever already plays there.
//
// The clip and the source may be set directly; left empty, they are taken from the player's
// sound registry entry named by `sound`, so the footsteps share the registry's volume group.
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class FootStep : public platform::Behaviour {
    SL_TYPE(FootStep)
  public:
    // Kept with the scene data; not read.
    std::vector<platform::Asset<platform::AudioClip>> clips;
    platform::Asset<platform::AudioClip> clip2;
    platform::Ref<platform::AudioSource> audioSource;
    // The registry entry used when clip2 or audioSource is left empty.
    std::string sound = "footstep";

    void onFirstFrame() override;
    // Animation event.
    void Step();

  private:
    bool complained_ = false;
};

}  // namespace game
