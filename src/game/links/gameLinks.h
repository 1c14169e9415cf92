// What the fights and the weapons ask of the game manager, which sits above them in the
// game's folders: the robot kill counter of the current fight, whether the player owns the
// weapons, and whether the game is paused. The game manager points `gameLinks::manager` at
// itself while it lives (and clears it when it goes); with no game manager it is null.
#pragma once

namespace game {

class GameManagerLink {
  public:
    virtual ~GameManagerLink() = default;
    // The game manager's "robotKillCount": robots spawned after kills in the current fight.
    virtual int& killCount() = 0;
    // The game manager's "camUseGun": the player owns the weapons.
    virtual bool& ownsWeapons() = 0;
    // The game manager's "pauseUIActive": the pause screen is up.
    virtual bool isPaused() const = 0;
};

struct gameLinks {
    static GameManagerLink* manager;
};

}  // namespace game
