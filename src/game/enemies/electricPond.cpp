/*
 * Kills the player or the cow on contact with the volume and runs the follow-ups as delayed calls
 * by name. A player's death raises Life's dead flag, starts the sparks and books two calls: sparks
 * off after 1 s, then respawn and gate reset after 2.8 s. The cow's death books only the end of
 * its sparks. forcowRespawn lets other code enter the same respawn path, with the same delay.
 */
#include "game/enemies/electricPond.h"

#include "game/audio/AudioManager.h"
#include "game/enemies/CowLife.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_INSTANCE(electricPond, inst)

SL_DESCRIBE(electricPond,
            SL_FIELDS(playergotelecfyed, gate, gateOriPos, gateOriRotation, touchwater,
                      playerAudioManager)
                SL_OPS(forcowRespawn, resetGate, getRespawn, stopSprkle, cowstopsparkle))

namespace {
// Longer than the 1 s before stopSprkle, so the sparks are out before the player is brought back.
constexpr float kRespawnDelay = 2.8f;
}  // namespace

void electricPond::onCreate() {
    claimInstance(inst, *this);
}

void electricPond::onFirstFrame() {
    // The pose the gate has on the first frame is the one each reset returns to.
    if (gate) {
        gateOriPos = gate->transform().position();
        gateOriRotation = gate->transform().rotation();
    }
    if (GameObject* player = findWithTag("Player"))
        playerAudioManager = player->getComponent<AudioManager>();
}

void electricPond::play(const char* sound) {
    if (playerAudioManager) playerAudioManager->Play(sound);
}

void electricPond::onTriggerEnter(Collider& other) {
    if (hazards::isPlayer(other)) {
        // A body already dead (butted into the water, or its second collider arriving) does
        // not die again.
        if (!Life::inst || Life::inst->dead) return;
        play("electro");
        logInfo("player electrifyed");
        playergotelecfyed = true;
        // Raises the flag the guard above tests, so a second contact returns before anything is
        // booked twice.
        hazards::killPlayer(this);
        Life::inst->sparkplay();
        callLater("stopSprkle", 1.0f);
        callLater("getRespawn", kRespawnDelay);
    } else if (other.gameObject().compareTag("cow")) {
        CowLife* cow = CowLife::inst.get();
        if (!cow || cow->isdead) return;
        play("electro");
        cow->isdead = true;
        cow->startSpark();
        callLater("cowstopsparkle", 2.0f);
    }
}

void electricPond::forcowRespawn() {
    callLater("getRespawn", kRespawnDelay);
}

void electricPond::getRespawn() {
    // The pond's own object is the holder, so the Respawn component must sit on it.
    hazards::respawnOn(&gameObject(), this);
    resetGate();
}

void electricPond::resetGate() {
    if (!gate) return;
    gate->transform().setPosition(gateOriPos);
    gate->transform().setRotation(gateOriRotation);
    // A knocked-over gate put back keeps no fall in it.
    if (RigidBody* rb = gate->getComponent<RigidBody>(); rb && !rb->isKinematic) {
        rb->setVelocity(Vec3{});
        rb->setAngularVelocity(Vec3{});
    }
}

void electricPond::stopSprkle() {
    if (Life::inst) Life::inst->sparkStop();
}

void electricPond::cowstopsparkle() {
    if (CowLife::inst) CowLife::inst->stopSpark();
}

}  // namespace game
