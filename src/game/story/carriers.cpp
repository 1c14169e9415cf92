/*
 * Carries the player by making them a child of another object. raftPick attaches them to
 * PickParent with no release, and publishes itself through storyLinks::raft; PickerSC attaches
 * them to its own transform and releases them on exit.
 */
#include "game/story/carriers.h"

#include "game/enemies/hazardCalls.h"
#include "platform/Log.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(raftPick, inst)

SL_DESCRIBE(raftPick, SL_FIELDS(PickParent).field("playerIsInRaft", &Self::playerIsInRaftFlag))
SL_DESCRIBE(PickerSC, SL_FIELDS(PickParent, triggered, player))

void raftPick::onCreate() {
    claimInstance(inst, *this);
    storyLinks::raft = this;
}

void raftPick::onDestroy() {
    // A newer raft may have taken the link over, so only this raft's own entry is cleared.
    if (storyLinks::raft == this) storyLinks::raft = nullptr;
}

void raftPick::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    if (!PickParent) {
        logError("raftPick: no parent to pick the player up with");
        return;
    }
    other.transform().setParent(&PickParent->transform(), true);
    playerIsInRaftFlag = true;
}

void PickerSC::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) other.transform().setParent(&transform(), true);
}

void PickerSC::onTriggerExit(Collider& other) {
    if (other.compareTag("Player")) other.transform().setParent(nullptr, true);
}

}  // namespace game
