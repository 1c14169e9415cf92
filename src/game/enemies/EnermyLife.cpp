/*
 * Drives the gunman once a frame: it measures the range to the player, picks a speed, then chases,
 * waits at the stop point or fires. The chase flag sits in EnermyTriggerSc, the drain flags in
 * DrainLvlManag and the death flag in Life, so each decision rests on state shared with them.
 * Shots and the walk-off finish in delayed calls made by method name. reload() puts him and the
 * shared flags back for another try.
 */
#include "game/enemies/EnermyLife.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/DrainLvlManag.h"
#include "game/enemies/EnermyTriggerSc.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

namespace {
constexpr int kRun = Animator::hash("run");
constexpr int kShoot = Animator::hash("shoot");
constexpr int kWalk = Animator::hash("walk");

constexpr float kSeenSpeed = 2.5f;
constexpr float kUnseenSpeed = 7.0f;
constexpr float kWalkAwaySpeed = 1.0f;
constexpr float kReloadSpeed = 4.0f;
}  // namespace

SL_INSTANCE(EnermyLife, inst)

SL_DESCRIBE(EnermyLife,
            SL_FIELDS(originalPOs, gundir, muzzleFlash, animator, eneStopPos, agent, player,
                      distance, returnPos, destination, returning, body, KilldistanceThreshole,
                      bodyRenderer, playerAudioManager)
                SL_OPS(reload, muzzleflashPlay, deadDelay, returntoIdle, ReturnPosFunc, DestroyEne))

void EnermyLife::onCreate() {
    platform::claimInstance(inst, *this);
}

void EnermyLife::onFirstFrame() {
    agent = getComponent<NavigationAgent>();
    player = findWithTag("Player");
    animator = getComponent<Animator>();
    // Read once, so reload() brings him back to where he stood on his first frame.
    originalPOs = transform().position();
    if (body) bodyRenderer = body->getComponent<MeshRenderer>();
    if (player) playerAudioManager = player->getComponent<AudioManager>();
    if (!agent) DebugManager::LogError("EnermyLife: no navigation agent on the gunman", this);
    if (!eneStopPos) DebugManager::LogError("EnermyLife: no stop point set", this);
}

void EnermyLife::goTo(Vec3 p) {
    if (agent) agent->setDestination(p);
}

void EnermyLife::onFrame() {
    Life* life = Life::inst;
    // While the player is dead the whole frame is skipped: no new shot is fired and no leave timer
    // is started or cancelled.
    if (!life || life->dead) return;
    DrainLvlManag* drain = DrainLvlManag::inst;
    EnermyTriggerSc* chase = EnermyTriggerSc::inst;
    // shoot() and giveUp() use the agent without a check of their own and rely on this one.
    if (!agent || !drain) return;

    const Vec3 me = transform().position();
    const Vec3 target = player ? player->transform().position() : life->transform().position();
    distance = (target - me).magnitude();
    destination = agent->destination();

    if (returning)
        agent->speed = kWalkAwaySpeed;
    else
        agent->speed = (!bodyRenderer || bodyRenderer->isVisible()) ? kSeenSpeed : kUnseenSpeed;

    if (drain->isINDrain) {
        agent->stoppingDistance = 1;
        if (chase) chase->startEnermy = false;
        // Once he has given up the destination is left alone; otherwise this would overwrite the
        // one ReturnPosFunc() sets.
        if (!returning && eneStopPos) goTo(eneStopPos->position());
        // Arrival is measured to the agent's current destination, so it counts at the stop point
        // and at the return point alike. A player out of the can by then calls him back.
        if ((me - agent->destination()).magnitude() <= agent->stoppingDistance) {
            agent->stoppingDistance = 2;
            if (drain->returnPos) returnPos = drain->returnPos->position();
            if (drain->isInTrashCan)
                giveUp();
            else
                returning = false;
        }
        if (playerAudioManager) playerAudioManager->Stop("drum");
    } else if (chase && chase->startEnermy) {
        goTo(target);
        if (animator) animator->setBool(kRun, true);
    }

    // The blood of a hit sprays along the line of fire.
    if (life->blood && gundir) life->blood->transform().setRotation(gundir->rotation());

    // shoot() comes after the speed choice above, so its speed of 0 wins for this frame.
    if (distance < kShotDistance && !drain->isInTrashCan && !drain->isINDrain) shoot();

    // Gone 20 s after he starts walking away, unless he is called back first.
    if (returning) {
        if (!isCallPending("DestroyEne")) callLater("DestroyEne", 20.0f);
    } else if (isCallPending("DestroyEne")) {
        cancelCalls("DestroyEne");
    }
}

// He fires every frame until the player is down; the player's death and his return to idle
// are one each per shot.
void EnermyLife::shoot() {
    if (animator) animator->setBool(kShoot, true);
    if (DrainLvlManag::inst) DrainLvlManag::inst->gotshot = true;
    goTo(transform().position());
    agent->speed = 0;
    muzzleflashPlay();
    // In range this runs every frame; the pending check lets the first shot set the death 0.3 s
    // ahead and keeps later frames from queuing more.
    if (!isCallPending("deadDelay")) callLater("deadDelay", 0.3f);
    if (!isCallPending("returntoIdle")) callLater("returntoIdle", 1.0f);
}

// The player hides in the trash can: he walks off to the drain's return point 5 s later
// if the player is still hiding, and is gone 20 s after he gave up.
void EnermyLife::giveUp() {
    // onFrame() comes here on every frame he stands at the stop point; without this guard each
    // would queue another ReturnPosFunc().
    if (returning) return;
    if (animator) animator->setBool(kRun, false);
    callLater("ReturnPosFunc", 5.0f);
    returning = true;
    agent->speed = kWalkAwaySpeed;
}

void EnermyLife::muzzleflashPlay() {
    if (muzzleFlash && !muzzleFlash->isEmitting()) muzzleFlash->play();
}

void EnermyLife::deadDelay() {
    if (!Life::inst) return;
    Life::inst->dead = true;
    Life::inst->bloodSpread();
}

void EnermyLife::returntoIdle() {
    if (!animator) return;
    animator->setBool(kShoot, false);
    animator->setBool(kRun, false);
}

void EnermyLife::ReturnPosFunc() {
    // The player may have left the can during the 5 s wait, and then he stays where he is.
    if (!DrainLvlManag::inst || !DrainLvlManag::inst->isInTrashCan) return;
    goTo(returnPos);
    if (animator) animator->setBool(kWalk, true);
}

void EnermyLife::DestroyEne() {
    destroy(&gameObject());
}

void EnermyLife::reload() {
    transform().setPosition(originalPOs);
    if (agent) {
        agent->warp(originalPOs);
        agent->setDestination(originalPOs);
        agent->speed = kReloadSpeed;
    }
    // The chase volume ignores an entry while this flag is up, so clearing it lets the next run
    // start a chase.
    if (EnermyTriggerSc::inst) EnermyTriggerSc::inst->startEnermy = false;
    // With this down, the next full onFrame() also cancels a pending DestroyEne().
    returning = false;
    if (DrainLvlManag::inst) {
        DrainLvlManag::inst->isINDrain = false;
        DrainLvlManag::inst->isInTrashCan = false;
    }
    KilldistanceThreshole = 5;
    // Back at his post he stands: a walk-away cut short by the shot is not carried on.
    cancelCalls("ReturnPosFunc");
    if (animator) animator->setBool(kWalk, false);
}

}  // namespace game
