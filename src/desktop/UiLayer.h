// The game's UI widgets drawn where the scene places them, with Dear ImGui: texts, images,
// sliders, dropdowns, buttons and toggles; changes by the player go through the widgets'
// own setters so their notifications fire. The advertisement simulator's shown ad is a
// full-screen card on top, with its close button.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace platform {
class Button;
class GameObject;
}  // namespace platform
namespace runtime {
class World;
}

namespace desktop {

class Recorder;

class UiLayer {
  public:
    // Inside an ImGui frame. `nextFrame` stamps recorded changes: they take effect before it.
    void draw(runtime::World& world, int nextFrame);
    // The shown ad's full-screen card, over everything else the frame draws.
    void drawAd();
    // The pointer is over an interactive widget or the ad card (the game does not get it).
    bool wantsMouse() const { return wantsMouse_; }
    Recorder* recorder = nullptr;
    // With a player at the window a shown ad stays until the player closes it; scripted
    // runs keep the simulator's own timed close.
    static void waitForCloseButton(bool wait);
    // While the ad card shows, a key press, a mouse button press or a finger down closes it
    // (the simulator's closed event follows on its thread). True when the event was the
    // card's.
    static bool closesAdCard(const SDL_Event& ev);
    // A button drawn this frame and where (window pixels), for keyboard focus.
    struct FocusTarget {
        platform::Button* button;
        platform::GameObject* object;
        float x0, y0, x1, y1;  // window pixels
    };

  private:
    // The scene's visible widgets; whether the pointer is over one of them.
    bool drawWidgets(runtime::World& world, int nextFrame, float width, float height);

    // Keyboard focus over the visible buttons where no player needs the keys (a menu, the
    // opening, an end screen) or while the game stands paused: Up/Down, W/S or Tab move it,
    // Return or Space presses the focused button.
    void keyboardFocus(int nextFrame);

    bool wantsMouse_ = false;
    std::vector<const char*> optionText_;  // reused for dropdowns
    std::vector<FocusTarget> buttons_;     // this frame's, in drawing order; reused
    int focus_ = -1;
    unsigned heldKeys_ = 0;  // the focus keys held at the last drawing
};

}  // namespace desktop
