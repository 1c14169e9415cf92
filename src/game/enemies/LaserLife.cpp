#include "game/enemies/LaserLife.h"

#include "game/audio/AudioManager.h"
#include "game/enemies/finalDoorTrigger.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/funnelLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/level/FlashController.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(LaserLife, SL_FIELDS(respawn, anim, lastHitTime) SL_OPS(laserDead, subRespawn))
SL_INSTANCE(LaserLife, inst)

namespace {
constexpr int kMove = Animator::hash("move");
constexpr int kFade = Animator::hash("fade");
constexpr int kFall = Animator::hash("fall");
// Shorter than a beam takes to pass a standing player, longer than one physics step.
constexpr float kOnePass = 0.25f;

bool funnelDown() {
    return funnelLife::inst && funnelLife::inst->isExploded;
}
}  // namespace

void LaserLife::onCreate() {
    claimInstance(inst, *this);
}

void LaserLife::onFrame() {
    if (finalStageController::inst && finalStageController::inst->canStartProcess)
        anim->setBool(kMove, true);
    if (funnelDown()) anim->setEnabled(false);
}

// on trigger enter.
void LaserLife::onTriggerEnter(Collider& other) {
    if (!hazards::isPlayer(other) || !Life::inst) return;
    if (hazards::playerJumpsInPlace() || funnelDown()) return;
    const float now = Time::time();
    if (lastHitTime >= 0 && now - lastHitTime < kOnePass) return;
    lastHitTime = now;
    hazards::playOnPlayer("laserDie", this);
    if (FlashController::instance) FlashController::instance->playFlash();
    if (finalStageController::inst) finalStageController::inst->minusLife();
}

void LaserLife::laserDead() {
    if (GameObject* player = findWithTag("Player"))
        if (auto* sounds = player->getComponent<AudioManager>()) sounds->Stop("synth");
    if (Life::inst) Life::inst->dead = true;
    // Called every frame while no heart is left: one reset per death is enough, and a
    // second one a frame later would undo a fight the player has already walked back into.
    if (!isCallPending("subRespawn")) callLater("subRespawn", 1.0f);
}

void LaserLife::subRespawn() {
    finalStageController* stage = finalStageController::inst;
    if (stage) stage->canStartProcess = false;
    hazards::respawnOn(respawn.get(), this);
    if (stage) stage->lifeLeft = 3;
    if (finalDoorTrigger::inst) finalDoorTrigger::inst->animator->setBool(kFall, false);
    anim->setBool(kMove, false);
    if (!stage) return;
    for (int n = 1; n <= 3; ++n) {
        if (GameObject* h = stage->heart(n)) h->setActive(true);
        if (Animator* a = stage->heartAnim(n)) a->setBool(kFade, false);
    }
}

}  // namespace game
