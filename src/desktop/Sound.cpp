#include "desktop/Sound.h"

#include <cstring>

#include "runtime/audio/AudioSystem.h"
#include "runtime/core/World.h"

namespace desktop {

std::string Sound::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: short enough that a one-shot lands with its frame
    want.callback = &Sound::callback;
    want.userdata = this;
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) return SDL_GetError();
    rate_ = have.freq;
    channels_ = have.channels;
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void Sound::update(runtime::World& world) {
    auto* sys = world.system<runtime::AudioSystem>();
    mixer_.store(sys);
    paused_.store(sys && sys->paused());
}

void Sound::close() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    mixer_.store(nullptr);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void Sound::callback(void* self, Uint8* stream, int len) {
    auto* s = static_cast<Sound*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = len / static_cast<int>(sizeof(float)) / s->channels_;
    // The mixer holds paused voices itself; silence here also covers the moment before the
    // first frame names a mixer.
    runtime::AudioSystem* mixer = s->mixer_.load();
    if (mixer && !s->paused_.load()) {
        mixer->mix(out, frames, s->rate_, s->channels_);
        return;
    }
    std::memset(stream, 0, static_cast<std::size_t>(len));
}

}  // namespace desktop
