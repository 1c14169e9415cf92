#include "game/enemies/robotController.h"

namespace game {

SL_INSTANCE(robotController, inst)

SL_DESCRIBE(robotController, SL_FIELDS(dist_bet_player, blood, startRobot, isDead))

}  // namespace game
