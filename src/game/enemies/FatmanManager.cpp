#include "game/enemies/FatmanManager.h"

#include "game/enemies/FatmanLife.h"
#include "game/enemies/hazardCalls.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_INSTANCE(FatmanManager, inst)

namespace {
// The Respawn beside the manager. Calling "respawn" on the whole object would reach the
// manager's own "respawn" too, and it would call itself without end.
Behaviour* respawnBeside(const GameObject& holder) {
    for (Component* c : holder.components())
        if (c->alive() && c->type().name == "Respawn") return dynamic_cast<Behaviour*>(c);
    return nullptr;
}
}  // namespace

SL_DESCRIBE(FatmanManager, SL_FIELDS(playerGotShot, fenceDoor, originalDoorPos, originalDoorRot)
                               SL_OPS(respawn, teleportFatman))

void FatmanManager::onCreate() {
    claimInstance(inst, *this);
}

void FatmanManager::onFirstFrame() {
    if (!fenceDoor) return;
    originalDoorPos = fenceDoor->transform().position();
    originalDoorRot = fenceDoor->transform().rotation();
}

void FatmanManager::onFrame() {
    if (!playerGotShot) return;
    // One death sends several reports (he shoots on every frame until it lands): the first
    // schedules the reset, the rest fall inside it. Left to pile up, the late respawns of a
    // last life arrive after the game over has restarted the chapter and opened the respawn
    // guard again, and each costs a life of the fresh start.
    if (!isCallPending("respawn")) {
        callLater("respawn", 2.8f);
        callLater("teleportFatman", 2.4f);
    }
    // Once he is gone there is nobody left to calm down.
    if (FatmanLife::inst) FatmanLife::inst->playerCaught = false;
    playerGotShot = false;
}

void FatmanManager::teleportFatman() {
    if (FatmanLife::inst) FatmanLife::inst->teleportToOriPos();
}

void FatmanManager::respawn() {
    if (FatmanLife::inst) {
        FatmanLife::inst->enableAgent();
        FatmanLife::inst->changeStopDist();
    }
    if (fenceDoor) {
        fenceDoor->transform().setPosition(originalDoorPos);
        fenceDoor->transform().setRotation(originalDoorRot);
        // A door knocked open comes back at rest, not still swinging.
        if (auto* rb = fenceDoor->getComponent<RigidBody>()) {
            rb->setVelocity({});
            rb->setAngularVelocity({});
        }
    }
    hazards::respawnOn(respawnBeside(gameObject()), this);
}

}  // namespace game
