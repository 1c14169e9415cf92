// Which of two wrench objects is shown: the one in the level's holder until the player has
// reached it, the player's own from then on.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class wrenchSwitch : public platform::Behaviour {
    SL_TYPE(wrenchSwitch)
  public:
    static platform::Ref<wrenchSwitch> inst;

    // Shown while canUseWrench is true.
    platform::Ref<platform::GameObject> realWrench;
    // Shown while canUseWrench is false.
    platform::Ref<platform::GameObject> fakeWrench;
    bool canUseWrench = false;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
};

// The volume at the wrench's holder: reaching it hands the player the wrench.
class WrenchTrigger : public platform::Behaviour {
    SL_TYPE(WrenchTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// On the holder's wrench (its parent is the holder): puts it back when the player respawns
// or the chapter restarts.
class WrenchRestorPos : public platform::Behaviour {
    SL_TYPE(WrenchRestorPos)
  public:
    static platform::Ref<WrenchRestorPos> inst;

    void onCreate() override;
    // Kinematic again, its mesh collider on, at its holder's pose.
    void resotrePosition();
};

}  // namespace game
