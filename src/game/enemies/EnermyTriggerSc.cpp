/*
 * Turns the player's entry into a chase by raising startEnermy, which EnermyLife::onFrame() reads
 * to run after him, and queues the two sounds.
 */
#include "game/enemies/EnermyTriggerSc.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

namespace {
constexpr float kChaseSpeed = 2.8f;
constexpr float kNormalSpeed = 2.4f;
}  // namespace

SL_INSTANCE(EnermyTriggerSc, inst)

SL_DESCRIBE(EnermyTriggerSc, SL_FIELDS(startEnermy) SL_OPS(delayDrum, delaySus))

void EnermyTriggerSc::onCreate() {
    platform::claimInstance(inst, *this);
}

// on trigger enter. A second entry during the same chase changes nothing.
void EnermyTriggerSc::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || startEnermy) return;
    startEnermy = true;
    if (Life::inst)
        Life::inst->playerSpeed = kChaseSpeed;
    else
        DebugManager::LogError("EnermyTriggerSc: no player controller to speed up", this);
    // The drum is queued first but heard second: delaySus() lands at 1.2 s, this one at 1.6 s.
    callLater("delayDrum", 1.6f);
    callLater("delaySus", 1.2f);
}

// on trigger exit.
void EnermyTriggerSc::onTriggerExit(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    // Only the speed goes back; startEnermy stays up, so the gunman keeps coming after the player
    // leaves the volume.
    if (Life::inst) Life::inst->playerSpeed = kNormalSpeed;
}

void EnermyTriggerSc::delayDrum() {
    hazards::playOnPlayer("drum", this);
}

void EnermyTriggerSc::delaySus() {
    hazards::playOnPlayer("sus", this);
}

}  // namespace game
