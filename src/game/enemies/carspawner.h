// Sends the army-car convoy out: six cars, one a second, from the spawn point.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class carspawner : public platform::Behaviour {
    SL_TYPE(carspawner)
  public:
    // Template of an army car (with its carAI and navigation agent).
    platform::Ref<platform::GameObject> ArmyCar;
    platform::Ref<platform::Transform> spawnPoint;

    void onFirstFrame() override;
    void spawnCars();
};

}  // namespace game
