/*
 * Defines the menu slots; raft aliases the storyLinks slot, not a copy.
 */
#include "game/flow/menuLinks.h"

namespace game {

MainMenuLink* menuLinks::gameManager = nullptr;
RaftLink*& menuLinks::raft = storyLinks::raft;

}  // namespace game
