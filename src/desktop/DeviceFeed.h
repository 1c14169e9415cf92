// Real devices into the game: SDL keyboard, mouse, touch and game-controller events become the
// input system's queued events (positions in pixels, y upward), and, when recording, lines of an
// input script stamped with the frame they are applied in.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace desktop {

// The game's key name for an SDL scancode ("a", "space", "leftArrow"...); null when the
// game has no such key.
const char* keyNameOf(SDL_Scancode code);

// The recorded run: events in the order they were queued.
class Recorder {
  public:
    void key(int frame, const char* name, bool down);
    void mouseButton(int frame, int button, bool down, float x, float y);
    void mouseMove(int frame, float x, float y);
    void touch(int frame, int finger, const char* phase, float x, float y);
    void padButton(int frame, const char* name, bool down);
    void padStick(int frame, const char* side, float x, float y);
    void padTrigger(int frame, const char* side, float value);
    void padConnected(int frame, bool connected);
    void uiValue(int frame, const std::string& path, const nlohmann::json& value);
    void uiClick(int frame, const std::string& path);
    std::size_t size() const { return events_.size(); }
    // {"version":1, "events":[...]}. Error message, or empty.
    std::string save(const std::string& path) const;

  private:
    std::vector<nlohmann::json> events_;
};

// The game's pad button for an SDL controller button; Count for those it has none for.
platform::PadButton padButtonOf(SDL_GameControllerButton b);

// What the player last played with: the cursor hides for keys and the pad, and the controls
// overlay lists the pad's bindings while it is the pad.
enum class Source { Keyboard, Mouse, Touch, Pad };

class DeviceFeed {
  public:
    ~DeviceFeed();
    // Sizes of the drawable and of the window in screen units (they differ on high-density
    // displays); positions are scaled into drawable pixels.
    void setSizes(int drawableW, int drawableH, int windowW, int windowH);
    // One SDL event; `frame` is the number the next game frame will have. The game is not
    // told of keys or the pointer while `blockKeys` / `blockMouse` (the inspector has them).
    void handle(const SDL_Event& e, int frame, bool blockKeys, bool blockMouse);
    // Releases every held key, button and finger (window focus lost, run ending).
    void releaseAll(int frame);
    // A press and release of one key, as if the player had tapped it ("escape").
    void tapKey(int frame, const char* name) {
        queueKey(frame, name, true);
        queueKey(frame, name, false);
    }
    Recorder* recorder = nullptr;
    Source source() const { return source_; }
    bool padOpen() const { return pad_ != nullptr; }

  private:
    // Controllers: one drives the game's pad, the one last plugged in; when it goes, another
    // still plugged in takes over. Its releases and centring are queued as it leaves.
    void controllerAdded(int deviceIndex, int frame);
    void controllerRemoved(SDL_JoystickID id, int frame);
    void releasePad(int frame);
    void queuePadStick(int frame, int stick);
    float px(float windowX) const;
    float pyUp(float windowY) const;
    int fingerSlot(std::int64_t sdlFinger, bool allocate);
    void queueKey(int frame, const char* name, bool down);
    void queueButton(int frame, int button, bool down, float x, float y);
    void queueMove(int frame, float x, float y);
    void queueTouch(int frame, int finger, int phase, float x, float y);

    int drawW_ = 1, drawH_ = 1, winW_ = 1, winH_ = 1;
    bool keyHeld_[SDL_NUM_SCANCODES] = {};
    bool buttonHeld_[3] = {};
    float mouseX_ = 0, mouseY_ = 0;
    struct Finger {
        std::int64_t sdl = 0;
        bool used = false;
        float x = 0, y = 0;
    };
    std::vector<Finger> fingers_;  // slot = the finger id the game sees
    std::vector<SDL_GameController*> controllers_;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    bool padHeld_[platform::kPadButtonCount] = {};
    float padAxes_[6] = {};          // left x, y, right x, y (y up), left and right trigger
    Source source_ = Source::Mouse;  // the cursor shows until a key or the pad is used
};

}  // namespace desktop
