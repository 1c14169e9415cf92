/*
 * Turns clip descriptors, WAV data and mixer descriptors into AudioClip and AudioMixer objects,
 * and does the mixers' gain arithmetic. Both clip routes check their input before making samples
 * and end in mono floats at AudioClip::kSampleRate. A reading step that fails leaves a message and
 * returns false or null, so the first complaint ends the load. The registered loaders keep what
 * they load in static lists and hand out raw pointers. Registering or removing a mixer drops the
 * cached outputs of the listed mixers, which gain() then looks up again by name.
 */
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

// The directory goes first, so a dot in a folder name is not taken for an extension: "v1.2/jump"
// gives "jump". Just the last dot counts: "sfx/door.big.wav" gives "door.big".
std::string baseName(std::string_view file) {
    if (auto s = file.find_last_of("/\\"); s != std::string_view::npos) file = file.substr(s + 1);
    if (auto d = file.rfind('.'); d != std::string_view::npos) file = file.substr(0, d);
    return std::string(file);
}
}  // namespace

// --- synthesized clips --------------------------------------------------------------------
namespace {
enum class Wave { Sine, Square, Triangle, Saw, Noise };

// What a clip file asks for, read and checked before any sample is made.
struct ToneSpec {
    // A frequencyEnd of -1 means no sweep; readTone replaces it with frequency, so renderTone
    // needs no special case.
    float length = 0, volume = 1, frequency = 440, frequencyEnd = -1;
    int seed = 1;
    Wave wave = Wave::Sine;
    // Attack, decay and release are seconds, sustain is a level in 0..1. The short default attack
    // and release ramp the clip from and to silence, since a sudden jump in level is heard as a
    // click.
    float attack = 0.005f, decay = 0, sustain = 1, release = 0.02f;
};

bool readWaveform(Reader& r, const Json& root, Wave& wave) {
    std::string waveform = "sine";
    if (!r.readString(root, "", "waveform", waveform, false)) return false;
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
        return r.fail("/waveform", "one of sine, square, triangle, saw, noise");
    return true;
}

bool readTone(Reader& r, const Json& root, ToneSpec& t) {
    if (!r.readFloat(root, "", "length", t.length, true)) return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (!(t.length > 0) || t.length > kMaxClipSeconds)
        return r.fail("/length", "a length in seconds above 0 and at most 600");
    if (!r.readFloat(root, "", "volume", t.volume, false)) return false;
    if (t.volume < 0 || t.volume > 1) return r.fail("/volume", "a volume in 0..1");
    if (!readWaveform(r, root, t.wave)) return false;
    // Noise has no pitch, so the other waveforms alone must name a frequency; that is why the
    // waveform is read first. Noise without one keeps 440, which passes the range check.
    if (!r.readFloat(root, "", "frequency", t.frequency, t.wave != Wave::Noise)) return false;
    if (!(t.frequency > 0) || t.frequency > 20000)
        return r.fail("/frequency", "a frequency in hertz above 0 and at most 20000");
    if (!r.readFloat(root, "", "frequencyEnd", t.frequencyEnd, false)) return false;
    // The default of -1 skips the range check. Other negatives, such as -5, are refused here, so
    // the next line replaces nothing but -1.
    if (t.frequencyEnd != -1 && (!(t.frequencyEnd > 0) || t.frequencyEnd > 20000))
        return r.fail("/frequencyEnd", "a frequency in hertz above 0 and at most 20000");
    if (t.frequencyEnd < 0) t.frequencyEnd = t.frequency;
    return r.readInt(root, "", "seed", t.seed, false);
}

bool readEnvelope(Reader& r, const Json& root, ToneSpec& t) {
    const Json* env = r.member(root, "", "envelope", false);
    // Null means either no envelope or an error the reader has recorded, and r.ok() tells them
    // apart. Without an envelope the ToneSpec defaults stand.
    if (!env) return r.ok();
    if (!r.readFloat(*env, "/envelope", "attack", t.attack, false) ||
        !r.readFloat(*env, "/envelope", "decay", t.decay, false) ||
        !r.readFloat(*env, "/envelope", "sustain", t.sustain, false) ||
        !r.readFloat(*env, "/envelope", "release", t.release, false))
        return false;
    if (t.attack < 0) return r.fail("/envelope/attack", "seconds, 0 or more");
    if (t.decay < 0) return r.fail("/envelope/decay", "seconds, 0 or more");
    if (t.release < 0) return r.fail("/envelope/release", "seconds, 0 or more");
    if (t.sustain < 0 || t.sustain > 1) return r.fail("/envelope/sustain", "a level in 0..1");
    return true;
}

// One sample of the waveform at a phase in [0, 1); noise steps its generator instead.
double waveSample(Wave wave, double phase, std::uint32_t& state) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * M_PI * phase);
        case Wave::Square:
            return phase < 0.5 ? 1 : -1;
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back: phases 0.25 and 0.75
            // both give 0.
            return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::Saw:
            return 2 * phase - 1;
        case Wave::Noise:
            // xorshift32: the same seed gives the same clip on every machine.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Maps the 32-bit state onto -1..1: 0 would give -1, and 4294967295 gives 2 - 1 = 1.
            return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
    return 0;
}

// Attack, decay to the sustain level, and a release that ends with the clip.
double envelopeAt(const ToneSpec& t, double time) {
    double env;
    // With attack 0.1, decay 0.2 and sustain 0.5, time 0.05 gives 0.5, time 0.2 gives 1 - 0.5 *
    // 0.1 / 0.2 = 0.75, and from 0.3 on the level is 0.5. A decay of 0 never reaches the division,
    // as no time is both past the attack and before attack + 0.
    if (time < t.attack)
        env = t.attack > 0 ? time / t.attack : 1;
    else if (time < t.attack + t.decay)
        env = 1 - (1 - t.sustain) * (time - t.attack) / t.decay;
    else
        env = t.sustain;
    // The release scales whatever level the stages above gave, so a clip too short for its attack
    // still fades out. With release 0.02, a sample 0.005 s before the end is scaled by 0.25. The
    // max covers a last sample that rounding of the sample count puts just past the length.
    const double untilEnd = t.length - time;
    if (t.release > 0 && untilEnd < t.release) env *= std::max(0.0, untilEnd / t.release);
    return env;
}

void renderTone(const ToneSpec& t, std::vector<float>& samples) {
    const std::size_t n = static_cast<std::size_t>(std::lround(t.length * AudioClip::kSampleRate));
    samples.resize(n);
    const double rate = AudioClip::kSampleRate;
    double phase = 0;
    // The multiplication spreads neighbouring seeds apart, so seeds 1 and 2 do not start the noise
    // from nearly equal states. Unsigned arithmetic wraps, so negative and large seeds are well
    // defined.
    std::uint32_t state = static_cast<std::uint32_t>(t.seed) * 2654435761u + 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const double time = static_cast<double>(i) / rate;
        // Runs from 0 at the first sample to 1 at the last, so a sweep ends on frequencyEnd: 440
        // to 880 passes 660 halfway. A single sample would divide by zero, hence the test.
        const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        const double f = t.frequency + (t.frequencyEnd - t.frequency) * u;
        const double s = waveSample(t.wave, phase, state);
        // Adding the phase up step by step keeps the wave continuous while f changes; taking f *
        // time instead would sweep twice as far. Dropping the whole part keeps the phase in the
        // [0, 1) that waveSample expects.
        phase += f / rate;
        phase -= std::floor(phase);
        samples[i] = static_cast<float>(s * envelopeAt(t, time) * t.volume);
    }
}
}  // namespace

std::unique_ptr<AudioClip> synthesizeClip(std::string_view file, std::string_view text,
                                          std::string& error) {
    Reader r{std::string(file)};
    Json root;
    auto clip = std::make_unique<AudioClip>();
    // The file's base name is a fallback, replaced by a "name" in the descriptor.
    clip->name = baseName(file);
    ToneSpec tone;
    if (!r.parse(text, root) || !r.checkVersion(root) ||
        !r.readString(root, "", "name", clip->name, false) || !readTone(r, root, tone) ||
        !readEnvelope(r, root, tone)) {
        error = r.error();
        return nullptr;
    }
    renderTone(tone, clip->samples);
    return clip;
}

// --- WAV files ----------------------------------------------------------------------------
namespace {
// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: 44
// AC 00 00 gives 44100. The caller must have checked that four bytes are there.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

namespace {
// What the chunks of a WAV file say, and where its samples are.
struct WavLayout {
    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    // Points into the caller's buffer, which must outlive this layout. pcmAt is the same place as
    // an offset, kept for messages.
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0, pcmAt = 0;
    // This and the two sizes below are worked out by checkLayout, so downmix must not run before
    // it.
    bool pcm16 = false;
    std::size_t frameBytes = 0, frames = 0;
};

// A complaint about the byte at `at`; `what` is what was expected there.
struct WavError {
    std::size_t at = 0;
    const char* what = nullptr;
};

bool readFmtChunk(const std::uint8_t* data, std::size_t pos, std::uint32_t len, WavLayout& w,
                  WavError& err) {
    const std::uint8_t* body = data + pos + 8;
    // The comma operator sets err and yields false in one statement; pos + 4 is the chunk's length
    // field. Sixteen bytes reach the end of the bits field at body + 14, so the reads below stay
    // inside the chunk.
    if (len < 16) return err = {pos + 4, "a fmt chunk of at least 16 bytes"}, false;
    w.format = le16(body);
    w.channels = le16(body + 2);
    w.rate = le32(body + 4);
    w.bits = le16(body + 14);
    if (w.format == 0xFFFE) {
        // Extensible: the real format is the first two bytes of the sub-format.
        if (len < 40) return err = {pos + 4, "an extensible fmt chunk of 40 bytes"}, false;
        w.format = le16(body + 24);
    }
    w.haveFmt = true;
    return true;
}

bool readChunks(const std::uint8_t* data, std::size_t size, WavLayout& w, WavError& err) {
    // The size test comes first, so both comparisons stay within the buffer.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return err = {0, "a RIFF WAVE header"}, false;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint32_t len = le32(data + pos + 4);
        const std::size_t body = pos + 8;
        // The loop condition keeps body at or below size, so the subtraction cannot wrap, whereas
        // body + len could where size_t has 32 bits. This check keeps the later sample reads
        // inside the buffer.
        if (len > size - body) return err = {pos + 4, "a chunk that fits in the file"}, false;
        // Chunks of other kinds match neither test and are skipped by their length. If a kind
        // comes twice, the later one wins.
        if (std::memcmp(data + pos, "fmt ", 4) == 0) {
            if (!readFmtChunk(data, pos, len, w, err)) return false;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            w.pcm = data + body;
            w.pcmSize = len;
            w.pcmAt = body;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next one starts at 20 + 5 + 1 = 26. If
        // the last chunk lacks its padding, pos lands past size and the loop ends.
        pos = body + len + (len & 1u);  // chunks are padded to even sizes
    }
    return true;
}

bool checkLayout(WavLayout& w, WavError& err) {
    // Runs after all chunks are read, so fmt and data may come in either order. The fixed offsets
    // in the messages are where the fields lie when fmt is the first chunk.
    if (!w.haveFmt) return err = {12, "a fmt chunk"}, false;
    if (!w.pcm) return err = {12, "a data chunk"}, false;
    // Zero channels or a zero rate would end up as a divisor below, so both are refused first.
    if (w.channels == 0) return err = {22, "at least one channel"}, false;
    if (w.rate == 0 || w.rate > 384000) return err = {24, "a sample rate of 1 to 384000"}, false;
    w.pcm16 = w.format == 1 && w.bits == 16;
    const bool float32 = w.format == 3 && w.bits == 32;
    if (!w.pcm16 && !float32) return err = {20, "16-bit PCM or 32-bit float samples"}, false;
    w.frameBytes = static_cast<std::size_t>(w.channels) * (w.bits / 8);
    // Stereo 16-bit sound has 2 * 2 = 4 bytes a frame, so 10 bytes of data make 2 frames and the 2
    // left over are dropped.
    w.frames = w.pcmSize / w.frameBytes;
    if (static_cast<double>(w.frames) / w.rate > kMaxClipSeconds)
        return err = {w.pcmAt, "at most 600 seconds of sound"}, false;
    return true;
}

// Down-mixed to mono at the file's rate.
std::vector<float> downmix(const WavLayout& w) {
    std::vector<float> mono(w.frames);
    for (std::size_t f = 0; f < w.frames; ++f) {
        const std::uint8_t* p = w.pcm + f * w.frameBytes;
        float sum = 0;
        for (std::uint16_t c = 0; c < w.channels; ++c) {
            if (w.pcm16) {
                // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
                sum += static_cast<float>(static_cast<std::int16_t>(le16(p + c * 2))) / 32768.0f;
            } else {
                std::uint32_t bitsv = le32(p + c * 4);
                float v;
                std::memcpy(&v, &bitsv, 4);
                // A single NaN or infinity would spread through the sum and into the final mix, so
                // it counts as silence.
                sum += std::isfinite(v) ? v : 0.0f;
            }
        }
        // The average keeps the range of the input: two channels at 1 give 1, not 2.
        mono[f] = sum / w.channels;
    }
    return mono;
}

// Linear resampling from the file's rate to the engine's.
void resample(const std::vector<float>& mono, std::uint32_t rate, std::vector<float>& out) {
    const std::size_t frames = mono.size();
    const double ratio = static_cast<double>(rate) / AudioClip::kSampleRate;
    // Counts the output positions that fall within the input. Three frames at half the engine's
    // rate give ratio 0.5 and floor(2 / 0.5) + 1 = 5 samples, at 0, 0.5, 1, 1.5 and 2. Empty input
    // is split off because frames - 1 would wrap.
    const std::size_t n =
        frames == 0 ? 0 : static_cast<std::size_t>(std::floor((frames - 1) / ratio)) + 1;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double src = static_cast<double>(i) * ratio;
        std::size_t a = static_cast<std::size_t>(src);
        // The last position can fall on the last frame, where a + 1 would be out of range.
        std::size_t b = std::min(a + 1, frames - 1);
        float u = static_cast<float>(src - static_cast<double>(a));
        out[i] = mono[a] + (mono[b] - mono[a]) * u;
    }
}
}  // namespace

std::unique_ptr<AudioClip> decodeWav(std::string_view file, const std::uint8_t* data,
                                     std::size_t size, std::string& error) {
    WavLayout w;
    WavError err;
    if (!readChunks(data, size, w, err) || !checkLayout(w, err)) {
        error = std::string(file) + ": byte " + std::to_string(err.at) + ": " + err.what;
        return nullptr;
    }
    std::vector<float> mono = downmix(w);
    auto clip = std::make_unique<AudioClip>();
    clip->name = baseName(file);
    if (w.rate == static_cast<std::uint32_t>(AudioClip::kSampleRate))
        clip->samples = std::move(mono);
    else
        resample(mono, w.rate, clip->samples);
    return clip;
}

std::unique_ptr<AudioClip> loadClip(const std::string& path, std::string& error) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        error = jsonError(path, "", "a readable file");
        return nullptr;
    }
    // The lowered copy serves the extension test alone, so "JUMP.WAV" decodes too while the name
    // and messages keep their case. The lambda takes unsigned char because tolower is undefined
    // for negative char values.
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
    // The root comes in at depth 0. The limit bounds the recursion, whose depth the file decides.
    if (depth > 32) return r.fail(at, "groups nested at most 32 deep");
    AudioMixer::Group group;
    group.parent = parent;
    if (!r.readString(g, at, "name", group.name, true)) return false;
    if (group.name.empty() || group.name.find('/') != std::string::npos)
        return r.fail(Reader::child(at, "name"), "a group name without '/'");
    // Names are unique across the whole mixer, not just among siblings, because findGroup searches
    // by name alone.
    if (m.findGroup(group.name) >= 0)
        return r.fail(Reader::child(at, "name"), "a group name not used before in this mixer");
    if (!r.readFloat(g, at, "volume", group.defaultDb, false)) return false;
    if (group.defaultDb < AudioMixer::kSilentDb || group.defaultDb > AudioMixer::kMaxDb)
        return r.fail(Reader::child(at, "volume"), "decibels in -80..20");
    // An index, not a reference, since the recursive calls push onto groups_ and may move its
    // storage. Storing a group before its children gives each parent a lower index than its child,
    // so the upward walk in gain() ends at -1.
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
        // Needs the groups read above, as a parameter is stored with its group's index. Two
        // parameters may name the same group, and then they set the same level.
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
    // Checks the form alone: the named mixer may load later, and gain() looks it up when it is
    // needed.
    if (!m->output_.empty() && m->output_.find('/') == std::string::npos)
        return r.fail("/output", "\"Mixer/Group\" naming the group this mixer feeds"), fail();
    // Sizes db_ to the groups. setFloat, getFloat and gain index it without a bounds check, so
    // this must come before the mixer is handed out.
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
    // Holds plain pointers and owns nothing. A local static is built on first use, so the order in
    // which files are initialised does not matter.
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
        // Growth may move the unique_ptrs but not the clips they own, so pointers handed out
        // earlier stay valid.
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
// A new mixer can make another's output name resolvable, so the cached lookups are dropped, failed
// ones included. Registering twice keeps one entry, and of two mixers with the same name findMixer
// returns the earlier.
void registerMixer(const AudioMixer* m) {
    auto& l = mixerList();
    if (std::find(l.begin(), l.end(), m) == l.end()) l.push_back(m);
    for (const AudioMixer* x : l) x->outputResolved_ = false;
}
void unregisterMixer(const AudioMixer* m) {
    auto& l = mixerList();
    l.erase(std::remove(l.begin(), l.end(), m), l.end());
    // The pointer is cleared too, so that no listed mixer still refers to the one being removed.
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
    // The negated test sends NaN to silence as well. Above the floor, 0 dB gives 1, -20 dB gives
    // 0.1 and 20 dB gives 10.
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

// Works on a const mixer because db_ is run-time state, apart from the defaultDb that clearFloat
// and resetState go back to. A level out of range is clamped and still returns true. NaN is
// refused, since clamp would let it through.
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
    // An unknown group reads as 0 dB, which is unchanged loudness rather than silence.
    if (group < 0 || static_cast<std::size_t>(group) >= db_.size()) return 0;
    return db_[static_cast<std::size_t>(group)];
}

// Multiplies the gains of the group and its ancestors, then carries on from the group this mixer
// feeds. A group at -20 dB under a parent at -20 dB gives 0.1 * 0.1 = 0.01.
float AudioMixer::gain(int group) const {
    float g = 1;
    const AudioMixer* m = this;
    // Bounded walk: a mixer chain that loops back on itself stops after a few hops.
    for (int hops = 0; m && hops < 16; ++hops) {
        for (int i = group; i >= 0 && static_cast<std::size_t>(i) < m->groups_.size();
             i = m->groups_[static_cast<std::size_t>(i)].parent)
            g *= decibelsToGain(m->db_[static_cast<std::size_t>(i)]);
        if (g == 0) return 0;
        // The lookup by name is done once and kept, even when it fails, until a mixer is
        // registered or unregistered. "Master/Music" splits into mixer "Master" and group "Music".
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
                // A known mixer without that group counts as no output, so the chain ends here
                // with the gain so far instead of silence.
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
