/*
 * Drives one robot from waiting, through the chase, to death. While startRobot is set and the
 * robot lives, onFrame picks a speed, measures the distance, starts a swing or renews the
 * destination, and lastly checks blood. At zero, die() stops the agent and weapon, hands the body
 * to physics, informs the rag doll and destroyer, and queues the hiding.
 */
#include "game/enemies/robotController.h"

#include "game/enemies/RobotRespawn.h"
#include "game/enemies/hazardCalls.h"
#include "game/enemies/robotDestroyer.h"
#include "game/enemies/robotLegRagDoll.h"
#include "game/links/gameLinks.h"
#include "platform/Physics.h"
#include "platform/Render.h"

using namespace platform;

namespace game {

SL_INSTANCE(robotController, inst)

SL_DESCRIBE(robotController,
            SL_FIELDS(bloodSlider, explo, rbd, mainLegs, dist_bet_player, blood, Player, agent,
                      dist_threshold, weapon, startRobot, FollowPlayer, IsCombat, duringCombat, rag,
                      isDead, isStopped, robotKillCount, finalBotWeapon, playerEffectiveThres,
                      combatPosition) SL_OPS(DestroySelf, backTo_Follow, delayDestroy, delayHide))

namespace {
constexpr int kAttack = Animator::hash("attack");

// Without a manager this counts as no kills, so a new robot waits for its trigger and a death
// still asks for a respawn.
int killCount() {
    return gameLinks::manager ? gameLinks::manager->killCount() : 0;
}
}  // namespace

void robotController::onCreate() {
    claimInstance(inst, *this);
}

void robotController::onFirstFrame() {
    isStopped = false;
    Player = findWithTag("Player");
    agent = getComponent<NavigationAgent>();
    body_ = getComponent<MeshRenderer>();
    if (weapon) weapon->setActive(false);
    // A new robot re-arms the spawner.
    if (RobotRespawn::inst) RobotRespawn::inst->respawned = false;
    // One spawned after a kill hunts at once; the first of a fight waits for a trigger.
    startRobot = killCount() > 0;
}

void robotController::onFrame() {
    if (!startRobot || isDead) return;
    // A robot with no renderer counts as off screen and gets the faster speed.
    if (agent) agent->speed = body_ && body_->isVisible() ? kOnScreenSpeed : kOffScreenSpeed;
    if (Player) {
        const Vec3 target = Player->transform().position();
        dist_bet_player = (transform().position() - target).magnitude();
        // isStopped keeps later frames from starting a second swing during the pause. The
        // comparison is strict: at a threshold of 3, a distance of 3 still chases.
        if (dist_bet_player < dist_threshold && !isStopped)
            startRoutine(StopAndResumeMovement());
        else if (agent)
            agent->setDestination(target);
    }
    // Tested only while hunting: from 100, ten hits of 10 reach 0, and the next hunting frame
    // calls die().
    if (blood <= 0) die();
}

void robotController::die() {
    // The first two kills of a fight bring the next robot.
    if (killCount() <= 1 && RobotRespawn::inst) RobotRespawn::inst->multiRespawn();
    hazards::playOnPlayer("explosion", this);
    // From here onFrame returns early, so die() is not entered again on later frames.
    isDead = true;
    startRobot = false;
    if (explo) {
        // The effect sits outside the body so that it outlives the hiding: it goes off
        // where the robot stands now, not where it was spawned.
        explo->transform().setPosition(transform().position() + Vec3(0, 1, 0));
        explo->play();
    }
    if (agent) agent->setEnabled(false);
    // Done before activateRagDoll, whose shove is an impulse: a body still kinematic would not
    // respond to it.
    if (auto* body = getComponent<RigidBody>()) {
        body->useGravity = true;
        body->isKinematic = false;
    }
    if (finalBotWeapon) finalBotWeapon->setEnabled(false);
    if (rag) rag->activateRagDoll();
    if (rbd) rbd->isDead = true;
    // By then activateRagDoll has unparented the legs, so hiding this object does not hide them
    // with it.
    callLater("delayHide", 0.1f);
}

Routine robotController::StopAndResumeMovement() {
    isStopped = true;
    if (finalBotWeapon) finalBotWeapon->setBool(kAttack, true);
    if (agent) agent->setEnabled(false);
    co_await seconds(kAttackPause);
    isStopped = false;
    if (agent) agent->setEnabled(true);
    if (finalBotWeapon) finalBotWeapon->setBool(kAttack, false);
}

void robotController::DestroySelf() {
    // A robot without a parent destroys its own object instead.
    Transform* parent = transform().parent();
    destroy(parent ? &parent->gameObject() : &gameObject());
}

void robotController::backTo_Follow() {
    if (isDead) return;
    duringCombat = false;
    IsCombat = false;
    FollowPlayer = true;
    if (agent && Player) agent->setDestination(Player->transform().position());
}

void robotController::delayDestroy() {
    if (mainLegs) mainLegs->setActive(false);
}

void robotController::delayHide() {
    gameObject().setActive(false);
}

}  // namespace game
