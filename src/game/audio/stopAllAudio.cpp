#include "game/audio/stopAllAudio.h"

#include "game/debug/DebugManager.h"

namespace game {

using platform::AudioMixer;
using platform::AudioSource;

void stopAllAudio::describe(platform::TypeBuilder& t) {
    t.field("audioSources", &stopAllAudio::audioSources)
        .field("mixer", &stopAllAudio::mixer)
        .field("main_mixer", &stopAllAudio::main_mixer)
        .field("sfx_mixer", &stopAllAudio::sfx_mixer)
        .op("stopAllAudiosInGame", &stopAllAudio::stopAllAudiosInGame)
        .op("replayAllAudio", &stopAllAudio::replayAllAudio);
}
SL_REGISTER(stopAllAudio)

void stopAllAudio::onFirstFrame() {
    audioSources.clear();
    for (AudioSource* s : platform::findAll<AudioSource>()) {
        audioSources.emplace_back(s);
        if (s->outputGroup.empty()) s->outputGroup = mixer;
    }
}

void stopAllAudio::setVolume(float dB) {
    const AudioMixer* mixers[] = {main_mixer.ptr, sfx_mixer.ptr};
    for (const AudioMixer* m : mixers) {
        if (!m) continue;
        if (!m->setFloat("volume", dB))
            DebugManager::LogWarning(
                platform::format("stopAllAudio: mixer {0} has no \"volume\" parameter", m->name()));
    }
}

void stopAllAudio::stopAllAudiosInGame() {
    setVolume(AudioMixer::kSilentDb);
}

void stopAllAudio::replayAllAudio() {
    setVolume(0);
}

}  // namespace game
