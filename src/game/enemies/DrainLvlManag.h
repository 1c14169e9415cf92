// The drain: a volume the player escapes into from the gunman, with a trash can inside to
// hide in. Its object also carries the Respawn used after the gunman's shot.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class DrainLvlManag : public platform::Behaviour {
    SL_TYPE(DrainLvlManag)
  public:
    static platform::Ref<DrainLvlManag> inst;
    bool isINDrain = false;
    // Set by the gunman when he fires; taken on the next frame.
    bool gotshot = false;
    platform::Ref<platform::GameObject> trashCan;
    bool isInTrashCan = false;
    // Where the gunman walks off to when he gives up.
    platform::Ref<platform::Transform> returnPos;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void respawn();
};

// The hiding place inside the drain.
class trashCanTrigger : public platform::Behaviour {
    SL_TYPE(trashCanTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

// Marks the drain's respawn object; says so once in the log.
class drainRespawn : public platform::Behaviour {
    SL_TYPE(drainRespawn)
  public:
    void onFirstFrame() override;
};

}  // namespace game
