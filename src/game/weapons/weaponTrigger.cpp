#include "game/weapons/weaponTrigger.h"

#include "game/enemies/robotController.h"
#include "game/links/gameLinks.h"
#include "game/player/Life.h"
#include "game/weapons/weaponSwap.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_DESCRIBE(weaponTriggerPlayer, )
SL_DESCRIBE(weaponTrigger, SL_FIELDS(playerisIn, controller) SL_OPS(isPlayerStillIn))

void weaponTriggerPlayer::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The index stays where it is: at no weapon the cycle hides the wrench again next frame
    // and the player steps to it with the first press.
    if (weaponSwap* swap = weaponSwap::inst) {
        swap->isWernchActive = true;
        if (swap->wernch) swap->wernch->setActive(true);
    }
    if (gameLinks::manager) gameLinks::manager->ownsWeapons() = true;
    Prefs::setInt("weapon", 1);
    Prefs::save();
}

void weaponTrigger::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    playerisIn = true;
    callLater("isPlayerStillIn", 3.0f);
}

void weaponTrigger::onTriggerExit(Collider&) {
    // Any collider leaving clears the flag, not only the player's.
    playerisIn = false;
}

void weaponTrigger::isPlayerStillIn() {
    if (controller && playerisIn && controller->dist_bet_player < 3 && Life::inst)
        Life::inst->dead = true;
    else
        playerisIn = false;
}

}  // namespace game
