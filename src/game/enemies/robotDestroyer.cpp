#include "game/enemies/robotDestroyer.h"

#include <vector>

#include "game/links/gameLinks.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_DESCRIBE(robotDestroyer, SL_FIELDS(isDead) SL_OPS(delayDestroy))

namespace {
constexpr Name kDelayDestroy = "delayDestroy";
}

void robotDestroyer::onFrame() {
    if (!isDead || !Life::inst || !Life::inst->dead) return;
    if (gameLinks::manager && gameLinks::manager->killCount() > 2) return;
    // One clearing per death is enough: the player stays dead for frames on end.
    if (!isCallPending(kDelayDestroy)) callLater(kDelayDestroy, 1.0f);
}

void robotDestroyer::delayDestroy() {
    std::vector<GameObject*> legs;
    findAllWithTag("leg", legs);
    for (GameObject* leg : legs)
        if (!leg->transform().parent()) destroy(leg);
}

}  // namespace game
