// Real devices into the game: SDL keyboard, mouse and touch events become the input
// system's queued events (positions in pixels, y upward), and, when recording, lines of an
// input script stamped with the frame they are applied in.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    void uiValue(int frame, const std::string& path, const nlohmann::json& value);
    void uiClick(int frame, const std::string& path);
    std::size_t size() const { return events_.size(); }
    // {"version":1, "events":[...]}. Error message, or empty.
    std::string save(const std::string& path) const;

  private:
    std::vector<nlohmann::json> events_;
};

class DeviceFeed {
  public:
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

  private:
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
};

}  // namespace desktop
