// A fog zone: while the player stands in it the fog thins towards 0.2; once the player has
// left it thickens back towards 0.4, at 0.2 a second either way.
#pragma once

#include "platform/Fog.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class volmodifier : public platform::Behaviour {
    SL_TYPE(volmodifier)
  public:
    platform::Ref<platform::FogVolume> vol;
    float customStrength = 0;  // kept for the scene data; the zone moves between fixed bounds
    bool decrease = false;     // the player has left: the density grows back
    bool increase = false;     // the player is in: the density falls

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void onFrame() override;
};

}  // namespace game
