// Things that take the player along: the raft of the last level (once aboard, aboard for
// the rest of the scene) and the moving carriers that hold the player while inside them.
#pragma once

#include "game/links/storyLinks.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class raftPick : public platform::Behaviour, public RaftLink {
    SL_TYPE(raftPick)
  public:
    static platform::Ref<raftPick> inst;

    platform::Ref<platform::GameObject> PickParent;
    bool playerIsInRaftFlag = false;  // "playerIsInRaft" in the scene and the dump

    void onCreate() override;
    void onDestroy() override;
    void onTriggerEnter(platform::Collider& other) override;
    bool playerIsInRaft() const override { return playerIsInRaftFlag; }
};

class PickerSC : public platform::Behaviour {
    SL_TYPE(PickerSC)
  public:
    platform::Ref<platform::GameObject> PickParent;  // scene data, not read
    bool triggered = false;                          // scene data, not read
    platform::Ref<platform::GameObject> player;      // scene data, not read

    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace game
