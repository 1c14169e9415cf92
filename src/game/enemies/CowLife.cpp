#include "game/enemies/CowLife.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/enemies/CowTrigger.h"
#include "game/enemies/electricPond.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "game/player/ragdollController.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_INSTANCE(CowLife, inst)

SL_DESCRIBE(CowLife,
            SL_FIELDS(force, animator, agent, player, isdead, originalPos, body, spark, gotbanged,
                      runningSource, bodyRenderer, playerAudioManager, boxCollider, charController)
                SL_OPS(startSpark, stopSpark, cowRespawn))

namespace {
constexpr int kRun = Animator::hash("run");
constexpr int kAttack = Animator::hash("attack");
constexpr int kDead = Animator::hash("dead");
constexpr float kRespawnDelay = 2.8f;
}  // namespace

void CowLife::onCreate() {
    claimInstance(inst, *this);
}

void CowLife::onFirstFrame() {
    originalPos = transform().position();
    animator = getComponent<Animator>();
    agent = getComponent<NavigationAgent>();
    player = findWithTag("Player");
    if (body) {
        bodyRenderer = body->getComponent<MeshRenderer>();
        if (!bodyRenderer) bodyRenderer = body->getComponentInChildren<MeshRenderer>();
    }
    if (player) playerAudioManager = player->getComponent<AudioManager>();
    boxCollider = getComponent<BoxCollider>();
    charController = getComponent<CharacterMover>();
    if (!agent) DebugManager::LogError("CowLife: no navigation agent on the cow", this);
    if (!player) DebugManager::LogError("CowLife: no object tagged \"Player\"", this);
    if (!spark || !runningSource)
        DebugManager::LogError("CowLife: no spark or running sound set", this);
}

void CowLife::setColliders(bool enabled) {
    if (boxCollider) boxCollider->setEnabled(enabled);
    if (charController) charController->setEnabled(enabled);
}

void CowLife::stayPut() {
    if (agent) agent->setDestination(transform().position());
}

void CowLife::onFrame() {
    CowTrigger* trigger = CowTrigger::inst.get();
    // 1. The charge. A dead cow is not aimed at the player only to be held back in the
    // same frame: it stands where it died.
    if (trigger && trigger->startCow && !isdead) {
        if (agent) {
            const bool seen = !bodyRenderer || bodyRenderer->isVisible();
            agent->speed = seen ? kChargeSpeed : kCatchUpSpeed;
            if (player) agent->setDestination(player->transform().position());
        }
        if (animator) animator->setBool(kRun, true);
    }

    // 2. Dead or alive: the colliders, and the dead cow's silence.
    if (isdead) {
        if (!deathHandled_) {
            // Once: the drums belong to the player's registry, and the levels after this
            // one play them too.
            deathHandled_ = true;
            if (runningSource) runningSource->stop();
            if (playerAudioManager) playerAudioManager->Stop("drum2");
            setColliders(false);
            if (animator) animator->setBool(kDead, true);
        }
        stayPut();
        return;
    }
    setColliders(true);

    // 3. The player died in the water while the cow was alive: stop and go home.
    electricPond* pond = electricPond::inst.get();
    if (pond && pond->playergotelecfyed) {
        stayPut();
        if (playerAudioManager) playerAudioManager->Stop("drum2");
        if (animator) animator->setBool(kRun, false);
        callLater("cowRespawn", kRespawnDelay);
        pond->forcowRespawn();
        if (trigger) trigger->startCow = false;
        pond->playergotelecfyed = false;
    }
}

// The cow reaches the player.
void CowLife::onTriggerEnter(Collider& other) {
    if (isdead || !hazards::isPlayer(other)) return;
    // The hit box and the mover may both touch the cow, and a body already dead may be run
    // into again: one butt per death.
    if (!Life::inst || Life::inst->dead) return;
    if (animator) animator->setBool(kAttack, true);
    if (playerAudioManager) playerAudioManager->Play("cscream");
    hazards::killPlayer(this);
    callLater("cowRespawn", kRespawnDelay);
    if (playerAudioManager) playerAudioManager->Stop("drum2");
    if (electricPond::inst) electricPond::inst->forcowRespawn();
    if (CowTrigger::inst) CowTrigger::inst->startCow = false;
    push(transform().forward() * force);
}

// The butt's impulse on the player's body. The player's body is kinematic (its controller
// moves it), and kinematic bodies ignore forces; once dead, the ragdoll's bones carry the
// body, so they take the push between them instead.
void CowLife::push(Vec3 impulse) {
    RigidBody* rb = player ? player->getComponent<RigidBody>() : nullptr;
    if (rb) rb->addForce(impulse, ForceMode::Impulse);
    if (rb && !rb->isKinematic) return;
    ragdollController* ragdoll = ragdollController::inst.get();
    if (!ragdoll || ragdoll->rigidbodies.empty()) return;
    const Vec3 share = impulse / static_cast<float>(ragdoll->rigidbodies.size());
    for (const Ref<RigidBody>& bone : ragdoll->rigidbodies)
        if (bone) bone->addForce(share, ForceMode::Impulse);
}

void CowLife::startSpark() {
    if (playerAudioManager) playerAudioManager->Play("cscream");
    if (spark) spark->play();
}

void CowLife::stopSpark() {
    if (spark) spark->stop();
}

void CowLife::cowRespawn() {
    logInfo("cow respawned");
    transform().setPosition(originalPos);
    // The agent is put on the mesh at the start as well, or it would walk the cow back to
    // where it stood.
    if (agent) agent->warp(originalPos);
    stayPut();
    if (animator) {
        animator->setBool(kRun, false);
        animator->setBool(kAttack, false);
    }
}

}  // namespace game
