#include "game/enemies/drillSc.h"

#include "game/debug/DebugManager.h"
#include "game/enemies/RobotRespawn.h"
#include "game/enemies/hazardCalls.h"
#include "game/enemies/robotController.h"
#include "game/links/gameLinks.h"
#include "platform/Animation.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(drillSc, SL_FIELDS(rCont) SL_OPS(Respawn))

void drillSc::onFrame() {
    // A dead robot's drill is harmless: its last distance stays behind when it falls.
    if (rCont && !rCont->isDead && inReach(rCont->dist_bet_player)) kill();
}

void drillSc::onTriggerEnter(Collider& other) {
    // The drill brushes every volume it passes: build the line only when the gate is open.
    if (DebugManager::EnableDebugLogs())
        DebugManager::Log(format("The Target is : {0}", other.gameObject().name()));
    if (hazards::isPlayer(other) && !(rCont && rCont->isDead)) kill();
}

void drillSc::kill() {
    if (Transform* parent = transform().parent())
        if (auto* anim = parent->gameObject().getComponent<Animator>()) anim->setEnabled(false);
    hazards::killPlayer(this);
    callLater("Respawn", kRespawnDelay);
}

void drillSc::Respawn() {
    if (gameLinks::manager) gameLinks::manager->killCount() = 0;
    if (RobotRespawn::inst) RobotRespawn::inst->Respawn();
    robotController* cont = rCont.get();
    destroy(&gameObject());
    if (cont) cont->DestroySelf();
}

}  // namespace game
