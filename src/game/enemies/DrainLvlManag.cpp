#include "game/enemies/DrainLvlManag.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/enemies/EnermyLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

namespace {
constexpr float kNormalSpeed = 2.4f;
constexpr float kRespawnDelay = 2.8f;

void setPlayerSpeed(float s) {
    if (Life::inst) Life::inst->playerSpeed = s;
}
}  // namespace

SL_INSTANCE(DrainLvlManag, inst)

SL_DESCRIBE(DrainLvlManag,
            SL_FIELDS(isINDrain, gotshot, trashCan, isInTrashCan, returnPos) SL_OPS(respawn))
SL_DESCRIBE(trashCanTrigger, )
SL_DESCRIBE(drainRespawn, )

void DrainLvlManag::onCreate() {
    platform::claimInstance(inst, *this);
}

void DrainLvlManag::onFirstFrame() {
    if (!returnPos) DebugManager::LogError("DrainLvlManag: no return point set", this);
}

// on trigger enter. Going in or coming out both end the chase's speed-up.
void DrainLvlManag::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    isINDrain = true;
    setPlayerSpeed(kNormalSpeed);
}

// on trigger exit.
void DrainLvlManag::onTriggerExit(Collider& other) {
    if (!hazards::isPlayer(other)) return;
    isINDrain = false;
    setPlayerSpeed(kNormalSpeed);
}

void DrainLvlManag::onFrame() {
    if (!gotshot) return;
    gotshot = false;
    // The gunman keeps firing until the player is down, so the flag comes back every frame
    // of it: one respawn is pending per shot, not one per frame.
    if (!isCallPending("respawn")) callLater("respawn", kRespawnDelay);
    if (Life::inst) Life::inst->isCrounching = false;
    GameObject* player = findWithTag("Player");
    if (AudioManager* sounds = player ? player->getComponent<AudioManager>() : nullptr)
        sounds->Stop("drum");
}

// The drain's own "respawn" shares its name with the Respawn component's beside it, so the
// call goes to that component alone rather than to every "respawn" on the object.
void DrainLvlManag::respawn() {
    Behaviour* respawner = nullptr;
    for (Component* c : gameObject().components())
        if (c != this && c->type().name == "Respawn") respawner = dynamic_cast<Behaviour*>(c);
    hazards::respawnOn(respawner, this);
    if (EnermyLife::inst) EnermyLife::inst->reload();
}

// on trigger enter.
void trashCanTrigger::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other) && DrainLvlManag::inst) DrainLvlManag::inst->isInTrashCan = true;
}

// on trigger exit.
void trashCanTrigger::onTriggerExit(Collider& other) {
    if (hazards::isPlayer(other) && DrainLvlManag::inst) DrainLvlManag::inst->isInTrashCan = false;
}

void drainRespawn::onFirstFrame() {
    DebugManager::Log("respawned", this);
}

}  // namespace game
