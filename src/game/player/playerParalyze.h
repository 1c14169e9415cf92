// A trigger volume that knocks the player down once: input and hit box off, the "dead" pose
// for eight seconds, then the get-up pose; the volume then removes itself.
#pragma once

#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace game {

class playerParalyze : public platform::Behaviour {
    SL_TYPE(playerParalyze)
  public:
    // The last created volume.
    static platform::Ref<playerParalyze> inst;

    void onCreate() override;
    void onTriggerEnter(platform::Collider& other) override;

    void paralyzePlayer();
    void DeParalyzePlayer();
    // Delayed call "getUp".
    void getUp();
};

}  // namespace game
