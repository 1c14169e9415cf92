// A checkpoint: a trigger volume that saves the game under its index whenever the player
// walks into it. Indices rise along the level in the order the player meets them.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class saveAndLoad;

class saveTrigger : public platform::Behaviour {
    SL_TYPE(saveTrigger)
  public:
    platform::Ref<saveAndLoad> saveNload;
    int checkpointIndex = 0;

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
