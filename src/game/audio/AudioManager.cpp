#include "game/audio/AudioManager.h"

#include <algorithm>

#include "game/debug/DebugManager.h"

namespace game {

using platform::AudioSource;

SL_INSTANCE(AudioManager, inst)

SL_DESCRIBE_RECORD(Sound, SL_FIELDS(name, clip, volume, pitch, loop, group, source))

// Play and Stop by name from animation events, scene bindings and scripts.
SL_DESCRIBE(AudioManager, SL_FIELDS(sfx_gp, sounds)
                              .op(
                                  "Play",
                                  [](platform::Component& c, const platform::OpArg& a) {
                                      static_cast<AudioManager&>(c).Play(a.s);
                                  },
                                  platform::ArgKind::String)
                              .op(
                                  "Stop",
                                  [](platform::Component& c, const platform::OpArg& a) {
                                      static_cast<AudioManager&>(c).Stop(a.s);
                                  },
                                  platform::ArgKind::String))

void AudioManager::onCreate() {
    platform::claimInstance(inst, *this);
    for (Sound& s : sounds) {
        AudioSource* src = gameObject().addComponent<AudioSource>();
        // Sounds of the registry start only when asked for by name; a source that played
        // on enable would sound every clip at once each time the object is switched on.
        src->playOnAwake = false;
        src->clip = s.clip;
        src->volume = std::clamp(s.volume, 0.0f, 1.0f);
        src->pitch = std::clamp(s.pitch, 0.1f, 3.0f);
        src->loop = s.loop;
        src->outputGroup = sfx_gp;
        s.source = src;
    }
}

Sound* AudioManager::find(std::string_view name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

Sound* AudioManager::lookUp(std::string_view name, const char* what) {
    Sound* s = find(name);
    if (!s) {
        DebugManager::LogWarning(
            platform::format("AudioManager: {0} of unknown sound \"{1}\" ignored", what, name));
        return nullptr;
    }
    if (!s->source) return nullptr;  // its source was removed from the object
    return s;
}

void AudioManager::Play(std::string_view name) {
    Sound* s = lookUp(name, "Play");
    if (!s) return;
    // The player's controller plays "run" in every moving physics step: a loop already
    // playing carries on instead of restarting, or only its first 20 ms would ever sound.
    if (s->source->loop && s->source->isPlaying()) return;
    s->source->play();
}

void AudioManager::Stop(std::string_view name) {
    if (Sound* s = lookUp(name, "Stop")) s->source->stop();
}

}  // namespace game
