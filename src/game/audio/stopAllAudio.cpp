/*
 * Silences the game by turning down two mixers, not by stopping sources, so muted sounds keep
 * running underneath. The first frame gives sources without an output group a default one.
 */
#include "game/audio/stopAllAudio.h"

#include "game/debug/DebugManager.h"

namespace game {

using platform::AudioMixer;
using platform::AudioSource;

SL_DESCRIBE(stopAllAudio, SL_FIELDS(audioSources, mixer, main_mixer, sfx_mixer)
                              SL_OPS(stopAllAudiosInGame, replayAllAudio))

void stopAllAudio::onFirstFrame() {
    audioSources.clear();
    // Runs once, so sources created later are neither listed nor given a group here.
    for (AudioSource* s : platform::findAll<AudioSource>()) {
        audioSources.emplace_back(s);
        if (s->outputGroup.empty()) s->outputGroup = mixer;
    }
}

void stopAllAudio::setVolume(float dB) {
    const AudioMixer* mixers[] = {main_mixer.ptr, sfx_mixer.ptr};
    for (const AudioMixer* m : mixers) {
        // An unset mixer is skipped and the other is still set.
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
