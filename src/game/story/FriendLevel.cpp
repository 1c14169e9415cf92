/*
 * Runs a timed scene shared by two components: FriendTrigger sets isTriggered on the registered
 * FriendLevel, whose onFrame then holds the player's input off and starts two routines once. One
 * sends the friend running, the other sets isFinished, returns the input and destroys the friend
 * object.
 */
#include "game/story/FriendLevel.h"

#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(FriendLevel, instance)

SL_DESCRIBE(FriendLevel, SL_FIELDS(agent, animator)
                             .field("friend", &Self::friendObject)
                                 SL_FIELDS(agentRunTarget, isFinished, isTriggered))
SL_DESCRIBE(FriendTrigger, )
SL_DESCRIBE(FriendDialogue, )
SL_DESCRIBE(catch_trigger, )
SL_DESCRIBE(testScForGIt, )

namespace {
const int kSit = Animator::hash("sit");
const int kRun = Animator::hash("run");

void setPlayerInput(bool on) {
    if (Life::inst && Life::inst->playerInput) Life::inst->playerInput->setEnabled(on);
}
}  // namespace

void FriendLevel::onCreate() {
    claimInstance(instance, *this);
}

void FriendLevel::onFrame() {
    if (!isTriggered || isFinished) return;
    // The player watches: the input stays off for the whole sequence.
    setPlayerInput(false);
    if (animator) animator->setBool(kSit, true);
    // onFrame comes back here until isFinished, so the flag keeps the routines from starting again
    // each frame.
    if (!started_) {
        started_ = true;
        startRoutine(runaway());
        startRoutine(enableAll());
    }
}

Routine FriendLevel::runaway() {
    co_await seconds(7.0f);
    if (animator) animator->setBool(kRun, true);
    if (agent && agentRunTarget) agent->setDestination(agentRunTarget->position());
}

Routine FriendLevel::enableAll() {
    // Both waits start in the same frame: the run begins at 7 s and this ends the scene 5 s later.
    co_await seconds(12.0f);
    // Without this, the next onFrame would turn the input off again.
    isFinished = true;
    setPlayerInput(true);
    // The friend may carry this component: destroying it ends the routine, so it goes last.
    if (GameObject* f = friendObject.get()) destroy(f);
}

void FriendTrigger::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    FriendLevel* level = FriendLevel::instance.get();
    if (!level) {
        logError("FriendTrigger: no FriendLevel in the scene");
        return;
    }
    if (!level->isTriggered) level->isTriggered = true;
}

}  // namespace game
