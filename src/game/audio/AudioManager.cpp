#include "game/audio/AudioManager.h"

#include <algorithm>

#include "game/debug/DebugManager.h"

namespace game {

using platform::AudioSource;

platform::Ref<AudioManager> AudioManager::inst;

void Sound::describeRecord(platform::TypeBuilder& t) {
    t.field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("pitch", &Sound::pitch)
        .field("loop", &Sound::loop)
        .field("group", &Sound::group)
        .field("source", &Sound::source);
}

void AudioManager::describe(platform::TypeBuilder& t) {
    using platform::ArgKind;
    using platform::Component;
    using platform::OpArg;
    // By name from animation events, scene bindings and scripts.
    t.field("sfx_gp", &AudioManager::sfx_gp)
        .field("sounds", &AudioManager::sounds)
        .op(
            "Play", [](Component& c, const OpArg& a) { static_cast<AudioManager&>(c).Play(a.s); },
            ArgKind::String)
        .op(
            "Stop", [](Component& c, const OpArg& a) { static_cast<AudioManager&>(c).Stop(a.s); },
            ArgKind::String);
}
SL_REGISTER(AudioManager)
static const bool g_audioManagerInst =
    platform::registerStatic("AudioManager.inst", &AudioManager::inst);

void AudioManager::onCreate() {
    inst = this;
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
