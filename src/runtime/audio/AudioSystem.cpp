/*
 * Models which sources and one-shots are playing, and mixes them into the output buffer. Sources
 * join on enable and leave on disable; update() moves their times on in seconds, ends what has run
 * out, then copies gain, pitch and hold state into the voices. mix() reads those voices and
 * advances their sample positions by itself. mutex_ guards the voices shared by the two sides and
 * is not recursive, so helpers that lock it must be called without it. Starts, stops and pauses
 * also go into a history ring.
 */
#include "runtime/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "runtime/audio/AudioAssets.h"
#include "runtime/core/World.h"

namespace runtime {

// Pause state for calls made while no world exists.
bool& g_pausedWithoutWorld_ref() {
    // Used by Audio::setPaused and Audio::paused while there is no current system. The AudioSystem
    // constructor clears it, so a pause set here does not carry over into a new world.
    static bool paused = false;
    return paused;
}

using platform::AudioClip;
using platform::AudioMixer;
using platform::AudioSource;

namespace {
const bool g_system = registerSystem<AudioSystem>(priority::kAudio);

// Cuts the name to 47 bytes so the closing zero fits. History records thus hold their own text and
// stay readable after the source or clip is gone.
void copyName(char (&dst)[48], std::string_view s) {
    std::size_t n = std::min(s.size(), sizeof dst - 1);
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}
}  // namespace

const char* toString(AudioRecord::Kind k) {
    switch (k) {
        case AudioRecord::Kind::Play:
            return "play";
        case AudioRecord::Kind::OneShot:
            return "oneShot";
        case AudioRecord::Kind::Stop:
            return "stop";
        case AudioRecord::Kind::Pause:
            return "pause";
        case AudioRecord::Kind::UnPause:
            return "unPause";
        case AudioRecord::Kind::End:
            return "end";
        case AudioRecord::Kind::GlobalPause:
            return "globalPause";
        case AudioRecord::Kind::GlobalResume:
            return "globalResume";
    }
    return "?";
}

void AudioHistory::push(const AudioRecord& r) {
    // total_ also counts records that have since been overwritten.
    ++total_;
    if (count_ < kCapacity) {
        ring_[(start_ + count_++) % kCapacity] = r;
    } else {
        // Full: start_ is the oldest record, so it is overwritten and the next one becomes the
        // oldest. With a capacity of 4, the fifth push lands in slot 0 and the order becomes 1, 2,
        // 3, 0.
        ring_[start_] = r;
        start_ = (start_ + 1) % kCapacity;
    }
}

// --- the system ---------------------------------------------------------------------------
AudioSystem::AudioSystem() {
    sources_.reserve(128);
    scratch_.reserve(128);
    // A new world starts unpaused, with every mixer at its asset's levels.
    g_pausedWithoutWorld_ref() = false;
    for (const AudioMixer* m : audio::mixers()) m->resetState();
}

AudioSystem* AudioSystem::current() {
    World* w = World::currentOrNull();
    return w ? w->system<AudioSystem>() : nullptr;
}

void AudioSystem::record(AudioRecord::Kind kind, const AudioSource* s, const AudioClip* clip,
                         float gain) {
    AudioRecord r;
    const World* w = World::currentOrNull();
    r.frame = w ? w->clock().frameCount : 0;
    r.kind = kind;
    r.whilePaused = paused_;
    r.gain = gain;
    if (s) copyName(r.object, s->gameObject().name());
    if (clip) copyName(r.clip, clip->name);
    history_.push(r);
}

void AudioSystem::setPaused(bool p) {
    if (p == paused_) return;
    // The pause is recorded before the flag changes and the resume after it, so both records have
    // whilePaused false.
    if (p) record(AudioRecord::Kind::GlobalPause, nullptr, nullptr, 0);
    paused_ = p;
    if (!p) record(AudioRecord::Kind::GlobalResume, nullptr, nullptr, 0);
}

std::size_t AudioSystem::oneShotCount() const {
    std::size_t n = 0;
    for (const OneShot& o : oneShots_) n += o.active ? 1 : 0;
    return n;
}

void AudioSystem::add(AudioSource* s) {
    if (s->registered_) return;
    s->registered_ = true;
    // Keeps sources_ in creation order, so the order of updates does not depend on when sources
    // were enabled.
    auto it = std::upper_bound(sources_.begin(), sources_.end(), s,
                               [](const AudioSource* a, const AudioSource* b) {
                                   return a->creationOrder() < b->creationOrder();
                               });
    sources_.insert(it, s);
}

void AudioSystem::remove(AudioSource* s) {
    if (!s->registered_) return;
    s->registered_ = false;
    sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
}

// The caller must hold mutex_. Returns a voice index, or -1 for a missing or empty clip.
int AudioSystem::takeVoice(const AudioClip* clip, bool loop) {
    if (!clip || clip->samples.empty()) return -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = voices_[static_cast<std::size_t>(i)];
        if (v.active) continue;
        // Starts at gain 0 and held, so mix() skips the voice until update() has given it real
        // levels.
        v = Voice{clip, 0, 0, 1, loop, true, true};
        return i;
    }
    return -1;  // every voice busy: the sound is modelled but not heard
}

// The caller must hold mutex_ and then forget the index, since the slot may go to another sound.
// An index of -1 is accepted and does nothing.
void AudioSystem::releaseVoice(int v) {
    if (v >= 0) voices_[static_cast<std::size_t>(v)].active = false;
}

void AudioSystem::play(AudioSource& s) {
    if (!s.clip) return;  // nothing to play, as with an empty source anywhere
    s.time_ = 0;
    s.playing_ = true;
    s.paused_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Released before taking a new one, so a restart can reuse its own slot even when the
        // other voices are busy.
        releaseVoice(s.voice_);
        s.voice_ = takeVoice(s.clip.ptr, s.loop);
    }
    record(AudioRecord::Kind::Play, &s, s.clip.ptr, s.effectiveGain());
}

void AudioSystem::endOneShot(OneShot& o) {
    // The counter feeds isPlaying(), so it must go down before the slot is reset and the source
    // pointer is lost.
    if (o.source) --o.source->oneShots_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releaseVoice(o.voice);
    }
    o = OneShot{};
}

void AudioSystem::stop(AudioSource& s, bool rec) {
    // Taken before the state is cleared. A paused source and one with just one-shots running both
    // count as having something to stop.
    const bool was = s.isPlaying() || s.paused_;
    s.playing_ = false;
    s.paused_ = false;
    s.time_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releaseVoice(s.voice_);
        s.voice_ = -1;
    }
    // Outside the locked block above, because endOneShot locks mutex_ itself.
    for (OneShot& o : oneShots_)
        if (o.active && o.source == &s) endOneShot(o);
    if (rec && was) record(AudioRecord::Kind::Stop, &s, s.clip.ptr, 0);
}

void AudioSystem::oneShot(AudioSource& s, const AudioClip* clip, float volumeScale) {
    if (!clip) return;
    OneShot* slot = nullptr;
    for (OneShot& o : oneShots_)
        if (!o.active) {
            slot = &o;
            break;
        }
    if (!slot) {
        // Full: the oldest one-shot gives way.
        slot =
            &*std::max_element(oneShots_.begin(), oneShots_.end(),
                               [](const OneShot& a, const OneShot& b) { return a.time < b.time; });
        endOneShot(*slot);
    }
    slot->source = &s;
    slot->clip = clip;
    slot->volumeScale = volumeScale;
    slot->time = 0;
    slot->active = true;
    ++s.oneShots_;
    {
        // Taken after any eviction, so the voice just freed can be used. If none is free the
        // one-shot still runs its time unheard.
        std::lock_guard<std::mutex> lock(mutex_);
        slot->voice = takeVoice(clip, false);
    }
    record(AudioRecord::Kind::OneShot, &s, clip, s.effectiveGain() * volumeScale);
}

void AudioSystem::update(World& world, float) {
    // Sound runs on real time: the game's time scale does not slow it.
    const double dt = paused_ ? 0.0 : world.clock().unscaledDeltaTime;
    // The walk uses a copy, so its iterators hold even if sources_ changes meanwhile; the
    // registered_ test below skips a source removed since.
    scratch_.assign(sources_.begin(), sources_.end());
    for (AudioSource* s : scratch_) {
        if (!s->registered_ || !s->alive() || !s->playing_ || s->paused_) continue;
        // A negative pitch counts as 0 and stops the clock, while pitch 2 with a 0.016 s frame
        // adds 0.032 s.
        s->time_ += dt * std::max(0.0f, s->pitch);
        const AudioClip* c = s->clip.ptr;
        const double len = c ? c->length() : 0.0;
        if (s->time_ >= len) {
            // Carries the overshoot over: 2.5 s into a 2 s loop goes on at 0.5 s. The length test
            // keeps an empty or missing clip from a division by zero; such a source ends instead.
            if (s->loop && len > 0) {
                s->time_ = std::fmod(s->time_, len);
            } else {
                s->playing_ = false;
                s->time_ = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    releaseVoice(s->voice_);
                    s->voice_ = -1;
                }
                record(AudioRecord::Kind::End, s, c, 0);
            }
        }
    }
    for (OneShot& o : oneShots_) {
        if (!o.active) continue;
        // A source that goes away ends its one-shots as it is disabled, so o.source is live.
        o.time += dt * std::max(0.0f, o.source->pitch);
        // One-shots finish without an End record, unlike sources.
        if (o.time >= o.clip->length()) endOneShot(o);
    }
    // Levels for the audio thread.
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is taken just now because endOneShot above needs it. Holding it for the whole pass
    // also gives mix() the levels of one update together.
    for (AudioSource* s : sources_) {
        if (s->voice_ < 0) continue;
        Voice& v = voices_[static_cast<std::size_t>(s->voice_)];
        if (v.clip != s->clip.ptr) {
            // The clip was swapped under a playing source: the new one goes on from its start.
            v.clip = s->clip.ptr;
            v.position = 0;
        }
        v.gain = s->effectiveGain();
        v.pitch = std::max(0.0f, s->pitch);
        v.loop = s->loop;
        // A paused sound keeps its voice and position, so it resumes where it left off.
        v.held = paused_ || s->paused_;
    }
    for (const OneShot& o : oneShots_) {
        if (!o.active || o.voice < 0) continue;
        Voice& v = voices_[static_cast<std::size_t>(o.voice)];
        v.gain = o.source->effectiveGain() * o.volumeScale;
        v.pitch = std::max(0.0f, o.source->pitch);
        // Just the global pause holds a one-shot; pausing its source does not.
        v.held = paused_;
    }
}

void AudioSystem::mix(float* out, int frames, int sampleRate, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    // Cleared first because voices are added on top, and so that the early return below still
    // leaves silence.
    std::fill(out, out + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels),
              0.0f);
    if (sampleRate <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.active || v.held || !v.clip || v.clip->samples.empty()) continue;
        const std::vector<float>& smp = v.clip->samples;
        const double n = static_cast<double>(smp.size());
        // Clip samples per output frame: at pitch 1, an output at twice the clip rate steps by
        // 0.5.
        const double step = v.pitch * AudioClip::kSampleRate / sampleRate;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= n) {
                // The voice stays active after its last sample; update() is what releases it.
                if (!v.loop) break;
                v.position = std::fmod(v.position, n);
            }
            std::size_t a = static_cast<std::size_t>(v.position);
            // Position 2.25 blends samples 2 and 3 at 0.75 to 0.25. On the last sample a loop
            // blends towards the first, which smooths the seam, and other clips hold the last
            // value.
            std::size_t b = a + 1 < smp.size() ? a + 1 : (v.loop ? 0 : a);
            float u = static_cast<float>(v.position - static_cast<double>(a));
            float s = (smp[a] + (smp[b] - smp[a]) * u) * v.gain;
            for (int c = 0; c < channels; ++c)
                out[static_cast<std::size_t>(f) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(c)] += s;
            v.position += step;
        }
    }
}

void AudioSystem::shutdown(World&) {
    // Clearing the flag makes later remove() calls on these sources do nothing.
    for (AudioSource* s : sources_) s->registered_ = false;
    sources_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) v.active = false;
}

}  // namespace runtime

// --- the game's side ----------------------------------------------------------------------
namespace platform {

using runtime::AudioSystem;

SL_DESCRIBE(AudioSource, SL_FIELDS(clip, volume, pitch, loop, playOnAwake, mute, outputGroup, mixer,
                                   spatialBlend))

void AudioSource::onEnable() {
    if (AudioSystem* sys = AudioSystem::current()) {
        // Joined before playing, since update() skips sources that are not registered. playOnAwake
        // applies at each enable, not just the first.
        sys->add(this);
        if (playOnAwake && clip) sys->play(*this);
    }
}

void AudioSource::onDisable() {
    if (AudioSystem* sys = AudioSystem::current()) {
        // Stopped first, as this also ends the source's one-shots; update() follows their source
        // pointers without a check.
        sys->stop(*this, true);
        sys->remove(this);
    }
}

namespace {
// Returns null with a warning when there is no system or the source is not registered with it, so
// starting a sound on a disabled source does nothing.
AudioSystem* liveSystem(const AudioSource& s, const char* what) {
    AudioSystem* sys = AudioSystem::current();
    if (!sys || !s.registered_) {
        logWarning(format("AudioSource on {0}: cannot {1} while disabled or inactive",
                          s.gameObject().name(), what));
        return nullptr;
    }
    return sys;
}
}  // namespace

void AudioSource::play() {
    if (AudioSystem* sys = liveSystem(*this, "play")) sys->play(*this);
}
void AudioSource::stop() {
    if (AudioSystem* sys = AudioSystem::current()) sys->stop(*this, true);
}
void AudioSource::pause() {
    if (!playing_ || paused_) return;
    // Sets a flag that the next update() turns into a held voice. One-shots of this source go on.
    paused_ = true;
    if (AudioSystem* sys = AudioSystem::current())
        sys->record(runtime::AudioRecord::Kind::Pause, this, clip.ptr, 0);
}
void AudioSource::unPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (AudioSystem* sys = AudioSystem::current())
        sys->record(runtime::AudioRecord::Kind::UnPause, this, clip.ptr, effectiveGain());
}
void AudioSource::playOneShot(const AudioClip* oneShot, float volumeScale) {
    if (AudioSystem* sys = liveSystem(*this, "play a one-shot"))
        sys->oneShot(*this, oneShot, volumeScale);
}
bool AudioSource::isPlaying() const {
    // One-shots count even while the source itself is paused.
    return (playing_ && !paused_) || oneShots_ > 0;
}
void AudioSource::setTime(float seconds) {
    const double len = clip ? clip->length() : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, len);
}

// Volume times the gain of the routed group: volume 0.5 through a group at -20 dB gives 0.05. A
// mute wins over everything, and an empty outputGroup skips the mixers.
float AudioSource::effectiveGain() const {
    if (mute) return 0;
    float g = std::max(0.0f, volume);
    if (outputGroup.empty()) return g;
    std::string_view group = outputGroup;
    const AudioMixer* m = mixer.ptr;
    if (auto slash = group.find('/'); slash != std::string_view::npos) {
        // A mixer set on the source wins over the name before the slash. If neither gives one, the
        // search below takes the first registered mixer that has the group.
        if (!m) m = runtime::audio::findMixer(group.substr(0, slash));
        group = group.substr(slash + 1);
    }
    if (m) {
        int i = m->findGroup(group);
        // A mixer that lacks the group leaves the volume as it is; the other mixers are not
        // searched.
        return i >= 0 ? g * m->gain(i) : g;
    }
    for (const AudioMixer* x : runtime::audio::mixers())
        if (int i = x->findGroup(group); i >= 0) return g * x->gain(i);
    return g;  // no such group: heard unrouted
}

void Audio::setPaused(bool p) {
    if (AudioSystem* sys = AudioSystem::current())
        sys->setPaused(p);
    else
        runtime::g_pausedWithoutWorld_ref() = p;
}
bool Audio::paused() {
    if (AudioSystem* sys = AudioSystem::current()) return sys->paused();
    return runtime::g_pausedWithoutWorld_ref();
}

}  // namespace platform
