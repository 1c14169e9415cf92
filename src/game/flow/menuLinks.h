// What the menus and the ending ask of pieces that join the game elsewhere: the game
// manager's way back to the menu and the raft the last level ends on. Each one that exists
// registers itself here (and clears its slot when it goes).
#pragma once

#include "game/links/storyLinks.h"

namespace game {

// The game manager: fade, then the main menu.
class MainMenuLink {
  public:
    virtual ~MainMenuLink() = default;
    virtual void toMainMenu() = 0;
};

struct menuLinks {
    static MainMenuLink* gameManager;
    // The raft registers from below the flow, in storyLinks; this is the same slot.
    static RaftLink*& raft;
};

}  // namespace game
