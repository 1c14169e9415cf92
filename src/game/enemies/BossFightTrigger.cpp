/*
 * Latches a flag when the player touches the volume; from then on each frame sets both cameras
 * again, skipping an absent singleton.
 */
#include "game/enemies/BossFightTrigger.h"

#include "game/enemies/hazardCalls.h"
#include "game/level/VirtualCamStateScript.h"
#include "game/level/camShaker.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(BossFightTrigger, SL_FIELDS(playerIn, finalCam))
SL_DESCRIBE(BossFightManager, )
SL_DESCRIBE(FinalFight, )

void BossFightTrigger::onFrame() {
    if (!playerIn) return;
    if (VirtualCamStateScript::inst) VirtualCamStateScript::inst->roomWideCam();
    if (camShaker::inst) camShaker::inst->mainCam = finalCam;
}

// on trigger enter.
void BossFightTrigger::onTriggerEnter(Collider& other) {
    // Nothing here clears the flag, so walking back out does not release the cameras.
    if (hazards::isPlayer(other)) playerIn = true;
}

}  // namespace game
