/*
 * Runs the fat man from a few flags read every frame: FLTrigger raises playerCaught for a shot on
 * the spot, FatmanTrigger raises followPlayer for a chase, and playerFall and isReturning carry
 * him to the cliff and away. A shot ends in playerdie(), which stops the chase, switches the agent
 * off and reports to FatmanManager. The manager then sends him back to his post and switches the
 * agent on again, in that order.
 */
#include "game/enemies/FatmanLife.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/enemies/FatmanManager.h"
#include "game/enemies/FatmanTrigger.h"
#include "game/player/Life.h"
#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_INSTANCE(FatmanLife, inst)

SL_DESCRIBE(FatmanLife,
            SL_FIELDS(originalPos, originalRot, animator, agent, body, player, playerCaught,
                      gunspark, followPlayer, distance, cliffposition, playerFall, returnPosition,
                      isReturning, isScream, bodyRenderer, playerAudioManager)
                SL_OPS(enableAgent, changeStopDist, teleportToOriPos, shootFunc, playgunspark,
                       stopgunspark, resetCurrnetDest, playerdie, returnToposition, fatmanDestroy))

namespace {
constexpr int kRun = Animator::hash("run");
constexpr int kShoot = Animator::hash("shoot");
constexpr int kWalk = Animator::hash("walk");
}  // namespace

void FatmanLife::onCreate() {
    claimInstance(inst, *this);
}

void FatmanLife::onFirstFrame() {
    originalPos = transform().position();
    originalRot = transform().rotation();
    animator = getComponent<Animator>();
    agent = getComponent<NavigationAgent>();
    // By name: the player's object is "Player" whatever its tag.
    player = findByName("Player");
    if (body) bodyRenderer = body->getComponent<MeshRenderer>();
    if (player) playerAudioManager = player->getComponent<AudioManager>();
    if (!agent) DebugManager::LogError("FatmanLife: no navigation agent on the fat man", this);
    if (!player) DebugManager::LogError("FatmanLife: no object named Player", this);
}

void FatmanLife::onFrame() {
    // Nothing below stops while the player is dead: the shots go on until "playerdie".
    const Vec3 own = transform().position();
    // With no player the target is his own position and the distance 0, which is why the range
    // test below checks the player as well.
    const Vec3 target = player ? player->transform().position() : own;
    distance = Vec3::distance(own, target);

    // Off screen he closes in fast; the walk-off keeps its walking pace.
    if (agent && !isReturning)
        agent->speed = (!bodyRenderer || bodyRenderer->isVisible()) ? kChaseSpeed : kUnseenSpeed;

    // The flag is not cleared here. He fires on every frame until playerdie() has reported and
    // FatmanManager takes the flag down.
    if (playerCaught) {
        if (playerAudioManager) playerAudioManager->Play("fscream");
        shoot();
        isScream = false;
    }

    if (followPlayer) {
        isScream = true;
        if (agent) {
            // playerdie() leaves the agent off, so a new chase has to switch it on before
            // steering.
            agent->setEnabled(true);
            agent->stoppingDistance = 1.0f;
        }
        setRun(true);
        if (agent && player) agent->setDestination(target);
        if (player && distance < kShootRange) {
            const float t = math::clamp01(Time::deltaTime());
            // The point looked at lies on the line to the player, 2 % of the way along after a
            // 0.02 s frame, so the facing is the same as for the player's own position.
            transform().lookAt(Vec3::lerp(own, target, t));
            shoot();
            // FatmanTrigger ignores the player while this is set; cleared, it can start another
            // chase after the respawn.
            if (FatmanTrigger::inst) FatmanTrigger::inst->playerEntered = false;
            if (GameObject* tagged = findWithTag("Player"))
                if (auto* sounds = tagged->getComponent<AudioManager>()) sounds->Stop("drum");
        }
    }

    // This stands after the chase block so that, on a frame with both flags up, the cliff is the
    // destination that remains.
    if (playerFall) {
        followPlayer = false;
        if (agent) {
            agent->stoppingDistance = 2.0f;
            if (cliffposition) agent->setDestination(cliffposition->position());
            const float toDest = Vec3::distance(transform().position(), agent->destination());
            if (toDest <= agent->stoppingDistance) {
                setRun(false);
                if (!returnScheduled_) {
                    returnScheduled_ = true;
                    callLater("returnToposition", 6.0f);
                }
            }
        }
        if (playerAudioManager) playerAudioManager->Stop("drum");
    }

    if (isReturning && !destroyScheduled_) {
        // Stays set for good, since the queued call removes the whole object 10 s later.
        destroyScheduled_ = true;
        callLater("fatmanDestroy", 10.0f);
    }
}

// The shot: the gun goes off, the player bleeds, and he dies a moment later.
void FatmanLife::shoot() {
    if (animator) animator->setBool(kShoot, true);
    playgunspark();
    if (Life::inst) Life::inst->bloodSpread();
    // Queued on each firing frame, so one burst brings several playerdie() calls, each 0.1 s after
    // its frame.
    callLater("playerdie", 0.1f);
}

void FatmanLife::setRun(bool on) {
    if (animator) animator->setBool(kRun, on);
}

void FatmanLife::enableAgent() {
    if (agent) agent->setEnabled(true);
}

void FatmanLife::changeStopDist() {
    if (agent) agent->stoppingDistance = 2.0f;
}

void FatmanLife::teleportToOriPos() {
    transform().setPosition(originalPos);
    transform().setRotation(originalRot);
    // Must follow the move: it takes the current position as the destination, and called earlier
    // it would send him back to where he fired.
    resetCurrnetDest();
}

void FatmanLife::shootFunc() {
    if (animator) animator->setBool(kShoot, true);
    if (Life::inst) Life::inst->bloodSpread();
    callLater("playerdie", 0.2f);
}

void FatmanLife::playgunspark() {
    if (!gunspark) return;
    // The report goes with the first flash of a burst, not with every frame of it.
    if (!gunspark->isPlaying() && playerAudioManager) playerAudioManager->Play("shootRay");
    // Started after the test above, because starting it first would make isPlaying() true and
    // silence the report.
    gunspark->play();
}

void FatmanLife::stopgunspark() {
    if (gunspark) gunspark->stop();
}

void FatmanLife::resetCurrnetDest() {
    if (agent) agent->setDestination(transform().position());
}

// Can run several times for one death. Every step sets a fixed value, and FatmanManager skips
// repeated reports while its respawn is pending.
void FatmanLife::playerdie() {
    if (agent) agent->setEnabled(false);
    followPlayer = false;
    isScream = true;
    playerFall = false;
    if (FatmanManager::inst) FatmanManager::inst->playerGotShot = true;
    if (Life::inst) Life::inst->dead = true;
    setRun(false);
    if (animator) animator->setBool(kShoot, false);
    stopgunspark();
    if (Life::inst) Life::inst->StopbloodSpread();
}

void FatmanLife::returnToposition() {
    returnScheduled_ = false;
    // This keeps onFrame() from putting the chase speed back over the walking pace, and lowering
    // playerFall keeps it from resetting the destination to the cliff.
    isReturning = true;
    playerFall = false;
    if (animator) animator->setBool(kWalk, true);
    if (agent) {
        agent->speed = kWalkSpeed;
        if (returnPosition) agent->setDestination(returnPosition->position());
    }
}

void FatmanLife::fatmanDestroy() {
    isReturning = false;
    destroy(&gameObject());
}

}  // namespace game
