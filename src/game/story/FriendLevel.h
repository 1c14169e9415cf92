// The friend who sits, then runs away while the player watches: walking into the friend's
// trigger freezes the player, the friend sits, runs off after 7 s and is gone after 12 s,
// when the player moves again. Once per scene load.
#pragma once

#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class FriendLevel : public platform::Behaviour {
    SL_TYPE(FriendLevel)
  public:
    static platform::Ref<FriendLevel> instance;

    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> friendObject;  // "friend" in the scene
    platform::Ref<platform::Transform> agentRunTarget;
    bool isFinished = false;
    bool isTriggered = false;

    void onCreate() override;
    void onFrame() override;

  private:
    platform::Routine runaway();
    platform::Routine enableAll();
    bool started_ = false;  // the two routines of this sequence are running
};

// The volume that starts the friend's sequence when the player walks in.
class FriendTrigger : public platform::Behaviour {
    SL_TYPE(FriendTrigger)
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

// Markers a level may carry around the friend's scene; they do nothing by themselves.
class FriendDialogue : public platform::Behaviour {
    SL_TYPE(FriendDialogue)
};
class catch_trigger : public platform::Behaviour {
    SL_TYPE(catch_trigger)
};
class testScForGIt : public platform::Behaviour {
    SL_TYPE(testScForGIt)
};

}  // namespace game
