// What the menus and the ending ask of pieces that join the game elsewhere: the game
// manager's way back to the menu and the raft the last level ends on. Each one that exists
// registers itself here (and clears its slot when it goes).
#pragma once

namespace game {

// The game manager: fade, then the main menu.
class MainMenuLink {
  public:
    virtual ~MainMenuLink() = default;
    virtual void toMainMenu() = 0;
};

// The raft pickup of the last level.
class RaftLink {
  public:
    virtual ~RaftLink() = default;
    virtual bool playerIsInRaft() const = 0;
};

struct menuLinks {
    static MainMenuLink* gameManager;
    static RaftLink* raft;
};

}  // namespace game
