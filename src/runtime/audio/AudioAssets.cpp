#include "runtime/audio/AudioAssets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/Assets.h"
#include "runtime/core/JsonFile.h"

namespace runtime::audio {

using Reader = JsonFile;
using platform::AudioClip;
using platform::AudioMixer;

namespace {
// Outside data decides the allocation: keep it to a sensible clip size.
constexpr float kMaxClipSeconds = 600.0f;

std::string baseName(std::string_view file) {
    if (auto s = file.find_last_of("/\\"); s != std::string_view::npos) file = file.substr(s + 1);
    if (auto d = file.rfind('.'); d != std::string_view::npos) file = file.substr(0, d);
    return std::string(file);
}
}  // namespace

// --- synthesized clips --------------------------------------------------------------------
std::unique_ptr<AudioClip> synthesizeClip(std::string_view file, std::string_view text,
                                          std::string& error) {
    Reader r{std::string(file)};
    Json root;
    auto fail = [&]() -> std::unique_ptr<AudioClip> {
        error = r.error();
        return nullptr;
    };
    if (!r.parse(text, root) || !r.checkVersion(root)) return fail();
    auto clip = std::make_unique<AudioClip>();
    clip->name = baseName(file);
    if (!r.readString(root, "", "name", clip->name, false)) return fail();

    float length = 0, volume = 1, frequency = 440, frequencyEnd = -1;
    int seed = 1;
    std::string waveform = "sine";
    if (!r.readFloat(root, "", "length", length, true)) return fail();
    if (!(length > 0) || length > kMaxClipSeconds)
        return r.fail("/length", "a length in seconds above 0 and at most 600"), fail();
    if (!r.readFloat(root, "", "volume", volume, false)) return fail();
    if (volume < 0 || volume > 1) return r.fail("/volume", "a volume in 0..1"), fail();
    if (!r.readString(root, "", "waveform", waveform, false)) return fail();
    enum class Wave { Sine, Square, Triangle, Saw, Noise } wave;
    if (waveform == "sine")
        wave = Wave::Sine;
    else if (waveform == "square")
        wave = Wave::Square;
    else if (waveform == "triangle")
        wave = Wave::Triangle;
    else if (waveform == "saw")
        wave = Wave::Saw;
    else if (waveform == "noise")
        wave = Wave::Noise;
    else
        return r.fail("/waveform", "one of sine, square, triangle, saw, noise"), fail();
    if (!r.readFloat(root, "", "frequency", frequency, wave != Wave::Noise)) return fail();
    if (!(frequency > 0) || frequency > 20000)
        return r.fail("/frequency", "a frequency in hertz above 0 and at most 20000"), fail();
    if (!r.readFloat(root, "", "frequencyEnd", frequencyEnd, false)) return fail();
    if (frequencyEnd != -1 && (!(frequencyEnd > 0) || frequencyEnd > 20000))
        return r.fail("/frequencyEnd", "a frequency in hertz above 0 and at most 20000"), fail();
    if (frequencyEnd < 0) frequencyEnd = frequency;
    if (!r.readInt(root, "", "seed", seed, false)) return fail();

    float attack = 0.005f, decay = 0, sustain = 1, release = 0.02f;
    if (const Json* env = r.member(root, "", "envelope", false)) {
        if (!r.readFloat(*env, "/envelope", "attack", attack, false) ||
            !r.readFloat(*env, "/envelope", "decay", decay, false) ||
            !r.readFloat(*env, "/envelope", "sustain", sustain, false) ||
            !r.readFloat(*env, "/envelope", "release", release, false))
            return fail();
        if (attack < 0) return r.fail("/envelope/attack", "seconds, 0 or more"), fail();
        if (decay < 0) return r.fail("/envelope/decay", "seconds, 0 or more"), fail();
        if (release < 0) return r.fail("/envelope/release", "seconds, 0 or more"), fail();
        if (sustain < 0 || sustain > 1)
            return r.fail("/envelope/sustain", "a level in 0..1"), fail();
    } else if (!r.ok()) {
        return fail();
    }

    const std::size_t n = static_cast<std::size_t>(std::lround(length * AudioClip::kSampleRate));
    clip->samples.resize(n);
    const double rate = AudioClip::kSampleRate;
    double phase = 0;
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        const double f = frequency + (frequencyEnd - frequency) * u;
        double s = 0;
        switch (wave) {
            case Wave::Sine:
                s = std::sin(2 * M_PI * phase);
                break;
            case Wave::Square:
                s = phase < 0.5 ? 1 : -1;
                break;
            case Wave::Triangle:
                s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case Wave::Saw:
                s = 2 * phase - 1;
                break;
            case Wave::Noise:
                // xorshift32: the same seed gives the same clip on every machine.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                s = static_cast<double>(state) / 2147483647.5 - 1.0;
                break;
        }
        phase += f / rate;
        phase -= std::floor(phase);
        // Attack, decay to the sustain level, and a release that ends with the clip.
        double env;
        if (t < attack)
            env = attack > 0 ? t / attack : 1;
        else if (t < attack + decay)
            env = 1 - (1 - sustain) * (t - attack) / decay;
        else
            env = sustain;
        const double untilEnd = length - t;
        if (release > 0 && untilEnd < release) env *= std::max(0.0, untilEnd / release);
        clip->samples[i] = static_cast<float>(s * env * volume);
    }
    return clip;
}

// --- WAV files ----------------------------------------------------------------------------
namespace {
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

std::unique_ptr<AudioClip> decodeWav(std::string_view file, const std::uint8_t* data,
                                     std::size_t size, std::string& error) {
    auto fail = [&](std::size_t at, const char* what) -> std::unique_ptr<AudioClip> {
        error = std::string(file) + ": byte " + std::to_string(at) + ": " + what;
        return nullptr;
    };
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(0, "a RIFF WAVE header");
    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0, pcmAt = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint32_t len = le32(data + pos + 4);
        const std::size_t body = pos + 8;
        if (len > size - body) return fail(pos + 4, "a chunk that fits in the file");
        if (std::memcmp(data + pos, "fmt ", 4) == 0) {
            if (len < 16) return fail(pos + 4, "a fmt chunk of at least 16 bytes");
            format = le16(data + body);
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            if (format == 0xFFFE) {
                // Extensible: the real format is the first two bytes of the sub-format.
                if (len < 40) return fail(pos + 4, "an extensible fmt chunk of 40 bytes");
                format = le16(data + body + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            pcm = data + body;
            pcmSize = len;
            pcmAt = body;
        }
        pos = body + len + (len & 1u);  // chunks are padded to even sizes
    }
    if (!haveFmt) return fail(12, "a fmt chunk");
    if (!pcm) return fail(12, "a data chunk");
    if (channels == 0) return fail(22, "at least one channel");
    if (rate == 0 || rate > 384000) return fail(24, "a sample rate of 1 to 384000");
    const bool pcm16 = format == 1 && bits == 16;
    const bool float32 = format == 3 && bits == 32;
    if (!pcm16 && !float32) return fail(20, "16-bit PCM or 32-bit float samples");
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    const std::size_t frames = pcmSize / frameBytes;
    if (static_cast<double>(frames) / rate > kMaxClipSeconds)
        return fail(pcmAt, "at most 600 seconds of sound");

    // Down-mixed to mono at the file's rate, then resampled to the engine's rate.
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* p = pcm + f * frameBytes;
        float sum = 0;
        for (std::uint16_t c = 0; c < channels; ++c) {
            if (pcm16) {
                sum += static_cast<float>(static_cast<std::int16_t>(le16(p + c * 2))) / 32768.0f;
            } else {
                std::uint32_t bitsv = le32(p + c * 4);
                float v;
                std::memcpy(&v, &bitsv, 4);
                sum += std::isfinite(v) ? v : 0.0f;
            }
        }
        mono[f] = sum / channels;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = baseName(file);
    if (rate == static_cast<std::uint32_t>(AudioClip::kSampleRate)) {
        clip->samples = std::move(mono);
        return clip;
    }
    const double ratio = static_cast<double>(rate) / AudioClip::kSampleRate;
    const std::size_t out =
        frames == 0 ? 0 : static_cast<std::size_t>(std::floor((frames - 1) / ratio)) + 1;
    clip->samples.resize(out);
    for (std::size_t i = 0; i < out; ++i) {
        double src = static_cast<double>(i) * ratio;
        std::size_t a = static_cast<std::size_t>(src);
        std::size_t b = std::min(a + 1, frames - 1);
        float u = static_cast<float>(src - static_cast<double>(a));
        clip->samples[i] = mono[a] + (mono[b] - mono[a]) * u;
    }
    return clip;
}

std::unique_ptr<AudioClip> loadClip(const std::string& path, std::string& error) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        error = jsonError(path, "", "a readable file");
        return nullptr;
    }
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".wav") == 0)
        return decodeWav(path, reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                         error);
    return synthesizeClip(path, *bytes, error);
}

// --- mixers -------------------------------------------------------------------------------
namespace {
bool readGroup(Reader& r, const Json& g, const std::string& at, int parent, AudioMixer& m,
               int depth) {
    if (depth > 32) return r.fail(at, "groups nested at most 32 deep");
    AudioMixer::Group group;
    group.parent = parent;
    if (!r.readString(g, at, "name", group.name, true)) return false;
    if (group.name.empty() || group.name.find('/') != std::string::npos)
        return r.fail(Reader::child(at, "name"), "a group name without '/'");
    if (m.findGroup(group.name) >= 0)
        return r.fail(Reader::child(at, "name"), "a group name not used before in this mixer");
    if (!r.readFloat(g, at, "volume", group.defaultDb, false)) return false;
    if (group.defaultDb < AudioMixer::kSilentDb || group.defaultDb > AudioMixer::kMaxDb)
        return r.fail(Reader::child(at, "volume"), "decibels in -80..20");
    const int index = static_cast<int>(m.groups_.size());
    m.groups_.push_back(std::move(group));
    if (const Json* kids = r.member(g, at, "children", false)) {
        std::string kp = Reader::child(at, "children");
        if (!kids->is_array()) return r.fail(kp, "an array of groups");
        for (std::size_t i = 0; i < kids->size(); ++i)
            if (!readGroup(r, (*kids)[i], Reader::child(kp, i), index, m, depth + 1)) return false;
    }
    return r.ok();
}
}  // namespace

std::unique_ptr<AudioMixer> parseMixer(std::string_view file, std::string_view text,
                                       std::string& error) {
    Reader r{std::string(file)};
    Json root;
    auto fail = [&]() -> std::unique_ptr<AudioMixer> {
        error = r.error();
        return nullptr;
    };
    if (!r.parse(text, root) || !r.checkVersion(root)) return fail();
    auto m = std::make_unique<AudioMixer>();
    m->name_ = baseName(file);
    if (!r.readString(root, "", "name", m->name_, false)) return fail();
    const Json* g = r.member(root, "", "group", true);
    if (!g) return fail();
    if (!readGroup(r, *g, "/group", -1, *m, 0)) return fail();
    if (const Json* ex = r.member(root, "", "exposed", false)) {
        if (!ex->is_object())
            return r.fail("/exposed", "an object of parameter: group name"), fail();
        for (auto it = ex->begin(); it != ex->end(); ++it) {
            std::string at = Reader::child("/exposed", it.key());
            if (!it.value().is_string()) return r.fail(at, "a group name"), fail();
            int group = m->findGroup(it.value().get<std::string>());
            if (group < 0) return r.fail(at, "the name of a group of this mixer"), fail();
            m->exposed_.push_back({it.key(), group});
        }
    } else if (!r.ok()) {
        return fail();
    }
    if (!r.readString(root, "", "output", m->output_, false)) return fail();
    if (!m->output_.empty() && m->output_.find('/') == std::string::npos)
        return r.fail("/output", "\"Mixer/Group\" naming the group this mixer feeds"), fail();
    m->resetState();
    return m;
}

std::unique_ptr<AudioMixer> loadMixer(const std::string& path, std::string& error) {
    auto text = readWholeFile(path);
    if (!text) {
        error = jsonError(path, "", "a readable file");
        return nullptr;
    }
    return parseMixer(path, *text, error);
}

namespace {
std::vector<const AudioMixer*>& mixerList() {
    static std::vector<const AudioMixer*> l;
    return l;
}
// Assets live for the whole run; owned here so they are released at exit.
std::vector<std::unique_ptr<AudioClip>>& loadedClips() {
    static std::vector<std::unique_ptr<AudioClip>> l;
    return l;
}
std::vector<std::unique_ptr<AudioMixer>>& loadedMixers() {
    static std::vector<std::unique_ptr<AudioMixer>> l;
    return l;
}
const bool g_clipLoader = registerAssetLoader(
    AudioClip::kAssetType, [](const std::string& path, std::string& error) -> const void* {
        auto c = loadClip(path, error);
        if (!c) return nullptr;
        loadedClips().push_back(std::move(c));
        return loadedClips().back().get();
    });
const bool g_mixerLoader = registerAssetLoader(
    AudioMixer::kAssetType, [](const std::string& path, std::string& error) -> const void* {
        auto m = loadMixer(path, error);
        if (!m) return nullptr;
        registerMixer(m.get());
        loadedMixers().push_back(std::move(m));
        return loadedMixers().back().get();
    });
}  // namespace

const std::vector<const AudioMixer*>& mixers() {
    return mixerList();
}
void registerMixer(const AudioMixer* m) {
    auto& l = mixerList();
    if (std::find(l.begin(), l.end(), m) == l.end()) l.push_back(m);
    for (const AudioMixer* x : l) x->outputResolved_ = false;
}
void unregisterMixer(const AudioMixer* m) {
    auto& l = mixerList();
    l.erase(std::remove(l.begin(), l.end(), m), l.end());
    for (const AudioMixer* x : l) x->outputResolved_ = false, x->outputMixer_ = nullptr;
}
const AudioMixer* findMixer(std::string_view name) {
    for (const AudioMixer* m : mixerList())
        if (m->name() == name) return m;
    return nullptr;
}

}  // namespace runtime::audio

// --- the mixer's own operations -----------------------------------------------------------
namespace platform {

float decibelsToGain(float dB) {
    if (!(dB > AudioMixer::kSilentDb)) return 0.0f;
    return std::pow(10.0f, std::min(dB, AudioMixer::kMaxDb) / 20.0f);
}

int AudioMixer::findGroup(std::string_view n) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {
const AudioMixer::Exposed* findExposed(const std::vector<AudioMixer::Exposed>& ex,
                                       std::string_view n) {
    for (const auto& e : ex)
        if (e.name == n) return &e;
    return nullptr;
}
}  // namespace

bool AudioMixer::setFloat(std::string_view parameter, float dB) const {
    const Exposed* e = findExposed(exposed_, parameter);
    if (!e || std::isnan(dB)) return false;
    db_[static_cast<std::size_t>(e->group)] = std::clamp(dB, kSilentDb, kMaxDb);
    return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& dB) const {
    const Exposed* e = findExposed(exposed_, parameter);
    if (!e) return false;
    dB = db_[static_cast<std::size_t>(e->group)];
    return true;
}

bool AudioMixer::clearFloat(std::string_view parameter) const {
    const Exposed* e = findExposed(exposed_, parameter);
    if (!e) return false;
    db_[static_cast<std::size_t>(e->group)] = groups_[static_cast<std::size_t>(e->group)].defaultDb;
    return true;
}

float AudioMixer::groupDb(int group) const {
    if (group < 0 || static_cast<std::size_t>(group) >= db_.size()) return 0;
    return db_[static_cast<std::size_t>(group)];
}

float AudioMixer::gain(int group) const {
    float g = 1;
    const AudioMixer* m = this;
    // Bounded walk: a mixer chain that loops back on itself stops after a few hops.
    for (int hops = 0; m && hops < 16; ++hops) {
        for (int i = group; i >= 0 && static_cast<std::size_t>(i) < m->groups_.size();
             i = m->groups_[static_cast<std::size_t>(i)].parent)
            g *= decibelsToGain(m->db_[static_cast<std::size_t>(i)]);
        if (g == 0) return 0;
        if (!m->outputResolved_) {
            m->outputResolved_ = true;
            m->outputMixer_ = nullptr;
            m->outputGroup_ = -1;
            if (auto slash = m->output_.find('/'); slash != std::string::npos) {
                m->outputMixer_ =
                    runtime::audio::findMixer(std::string_view(m->output_).substr(0, slash));
                if (m->outputMixer_)
                    m->outputGroup_ =
                        m->outputMixer_->findGroup(std::string_view(m->output_).substr(slash + 1));
                if (m->outputGroup_ < 0) m->outputMixer_ = nullptr;
            }
        }
        group = m->outputGroup_;
        m = m->outputMixer_;
    }
    return g;
}

void AudioMixer::resetState() const {
    db_.resize(groups_.size());
    for (std::size_t i = 0; i < groups_.size(); ++i) db_[i] = groups_[i].defaultDb;
}

}  // namespace platform
