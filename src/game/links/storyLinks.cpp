/*
 * Gives the shared raft slot its single storage, null at start.
 */
#include "game/links/storyLinks.h"

namespace game {

RaftLink* storyLinks::raft = nullptr;

}  // namespace game
