/*
 * Gives the shared manager slot its single storage, null at start.
 */
#include "game/links/gameLinks.h"

namespace game {

GameManagerLink* gameLinks::manager = nullptr;

}  // namespace game
