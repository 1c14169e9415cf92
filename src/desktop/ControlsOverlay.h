// The controls overlay (H): what each of the player's actions is bound to, for the movement
// source in use, read from the player's input-action asset. Shown once by itself on the
// first launch.
#pragma once

#include <string>
#include <vector>

namespace runtime {
class World;
}

namespace desktop {

struct ControlLine {
    std::string what;  // the action, as a player would call it
    std::string how;   // its keys, buttons or gestures
};

// The controls of the player's active movement source: keys and mouse buttons from the
// input-action asset of the object tagged "Player", or, while touch movement is on, the
// gestures that drive those same actions, or, while the gamepad is what the player last
// played with (`pad`), its buttons and sticks. `touch` and `pad` say which; `found` is false
// without a player or an asset.
struct ControlsSheet {
    bool found = false;
    bool touch = false;
    bool pad = false;
    std::vector<ControlLine> lines;
};
ControlsSheet buildControlsSheet(runtime::World& world, bool pad = false);

class ControlsOverlay {
  public:
    // The preferences key that says the overlay has been shown once.
    static constexpr const char* kShownKey = "desktop.controlsShown";

    bool open = false;
    // On the first frame of a run: opens the overlay when the store has never shown it, and
    // notes in the store that it has.
    void firstLaunch();
    void toggle() { open = !open; }
    // Draws the overlay (inside an ImGui frame) when open; `pad`: the gamepad is in use.
    void draw(runtime::World& world, bool pad = false);
    // Whether the overlay has the pointer (then presses do not reach the game).
    bool wantsMouse() const { return hovered_; }

  private:
    bool hovered_ = false;
    ControlsSheet sheet_;
    bool built_ = false;
};

}  // namespace desktop
