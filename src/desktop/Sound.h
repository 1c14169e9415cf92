// Sound out: an SDL audio device whose callback pulls from the audio model's mixer, silent
// during the global pause. Without a sound card SDL's "dummy" driver keeps it running.
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>

namespace runtime {
class World;
class AudioSystem;
}  // namespace runtime

namespace desktop {

class Sound {
  public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound() { close(); }

    // Error message (the game then runs silent), or empty.
    std::string open();
    // Main thread, once a frame: which mixer to pull from and whether the game is paused.
    void update(runtime::World& world);
    void close();
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }

  private:
    static void callback(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    int rate_ = 48000, channels_ = 2;
    std::atomic<runtime::AudioSystem*> mixer_{nullptr};
    std::atomic<bool> paused_{false};
};

}  // namespace desktop
