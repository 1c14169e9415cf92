// Clips and mixers as data: synthesis, WAV decoding, mixer levels and their loaders' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "runtime/audio/AudioAssets.h"
#include "runtime/core/Assets.h"

using platform::AudioClip;
using platform::AudioMixer;
namespace audio = runtime::audio;

namespace {

// Parses JSON that has to be valid. A failure is only recorded, together with the parser's
// message, and the null pointer still goes back to callers that use it at once.
std::unique_ptr<AudioMixer> mixer(const std::string& json) {
    std::string err;
    auto m = audio::parseMixer("m.json", json, err);
    EXPECT_TRUE(m) << err;
    return m;
}

// A WAV file in memory: format tag, channels, rate, bits, and raw sample bytes.
std::vector<std::uint8_t> wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, const std::vector<std::uint8_t>& samples,
                              bool withData = true) {
    // The layout is fixed, and the byte offsets in the error tests depend on it: the fmt tag is at
    // 12, its body at 20 with the channel count at 22, the data tag is at 36, its size at 40 and
    // the samples start at 44.
    std::vector<std::uint8_t> out;
    // WAV numbers are little-endian, so the low byte goes out first whatever the host's byte
    // order: 44100 is 0xAC44 and becomes 44 AC 00 00.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size stays 0 even for files the tests expect to load, so the decoder must not
    // depend on this field.
    put32(0);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    // Multiplying before dividing keeps sample sizes below a byte meaningful: 8000 * 1 * 4 / 8 is
    // 4000 bytes per second, while 4 / 8 taken first would be 0.
    put32(rate * channels * bits / 8);
    put16(static_cast<std::uint16_t>(channels * bits / 8));
    put16(bits);
    // Without the data chunk the file ends right after the fmt body, at 36 bytes.
    if (withData) {
        tag("data");
        put32(static_cast<std::uint32_t>(samples.size()));
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

// Splits each sample into its low byte and then its high byte. Masking after the shift also keeps
// negative values right: -32768 shifts to -128, which masks to 0x80, so the bytes are 00 80.
std::vector<std::uint8_t> pcm16(const std::vector<std::int16_t>& v) {
    std::vector<std::uint8_t> b;
    for (std::int16_t s : v) {
        b.push_back(static_cast<std::uint8_t>(s & 0xff));
        b.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    return b;
}

}  // namespace

TEST(MixerLevels, DecibelsToGain) {
    struct Case {
        float dB;
        float gain;
    };
    // Gain is 10^(dB / 20), so -6 gives 0.501187 and 5 gives 1.778279. From -80 down the result is
    // 0 instead of the formula's 0.0001, and the 1e-5 tolerance is tight enough to tell those
    // apart. -79.9 shows that the formula still holds just above the floor.
    const Case cases[] = {
        {0, 1.0f},   {-6, 0.501187f}, {-20, 0.1f},         {5, 1.778279f},
        {-80, 0.0f}, {-200, 0.0f},    {-79.9f, 0.000101f},
    };
    for (const Case& c : cases) EXPECT_NEAR(platform::decibelsToGain(c.dB), c.gain, 1e-5f) << c.dB;
}

TEST(MixerLevels, ExposedParameterDrivesItsGroupAndTheChainMultiplies) {
    auto m = mixer(R"({"version":1,"group":{"name":"Master","children":[
        {"name":"SFX","volume":-6,"children":[{"name":"Steps"}]},{"name":"Music"}]},
        "exposed":{"volume":"Master","sfx":"SFX"}})");
    // Steps sits below SFX, which sits below Master, while Music hangs directly under Master. A
    // change to Master must therefore reach both, and the -6 dB of SFX only Steps.
    const int steps = m->findGroup("Steps"), music = m->findGroup("Music");
    // Steps and Master have no volume of their own and count as 0 dB, so only the -6 dB of SFX is
    // heard.
    EXPECT_NEAR(m->gain(steps), 0.501187f, 1e-5f);
    EXPECT_TRUE(m->setFloat("volume", -6));
    EXPECT_NEAR(m->gain(steps), 0.251189f, 1e-5f) << "-6 dB twice";
    EXPECT_NEAR(m->gain(music), 0.501187f, 1e-5f);
    float v = 1;
    EXPECT_TRUE(m->getFloat("volume", v));
    EXPECT_EQ(v, -6);
    EXPECT_TRUE(m->setFloat("volume", -80));
    EXPECT_EQ(m->gain(music), 0.0f) << "-80 dB silences everything below";
    // A level above the range is accepted and clamped, not refused: setFloat returns true and the
    // value read back is the upper limit.
    EXPECT_TRUE(m->setFloat("volume", 60));
    EXPECT_TRUE(m->getFloat("volume", v));
    EXPECT_EQ(v, AudioMixer::kMaxDb);
    // Clearing drops the value set at run time, and the parameter reads 0 again, the level Master
    // had before the first setFloat.
    EXPECT_TRUE(m->clearFloat("volume"));
    EXPECT_TRUE(m->getFloat("volume", v));
    EXPECT_EQ(v, 0);
    // The 7 is a marker: a failed getFloat has to return false without writing to its output
    // argument.
    v = 7;
    EXPECT_FALSE(m->setFloat("Volume", 0)) << "names are exact";
    EXPECT_FALSE(m->getFloat("nothing", v));
    EXPECT_EQ(v, 7) << "left untouched";
}

TEST(MixerLevels, OutputIntoAnotherMixer) {
    // Both mixers are parsed under the same file name, so it is the "name" field that lets
    // "main/Master" find the right one.
    auto master = mixer(
        R"({"version":1,"name":"main","group":{"name":"Master"},"exposed":{"volume":"Master"}})");
    auto sfx = mixer(
        R"({"version":1,"name":"sfx","output":"main/Master","group":{"name":"SFX"},"exposed":{"volume":"SFX"}})");
    // The output is a name, not a pointer, so the mixer it refers to has to be registered before
    // the gain can follow it.
    audio::registerMixer(master.get());
    audio::registerMixer(sfx.get());
    sfx->setFloat("volume", -6);
    master->setFloat("volume", -6);
    // The levels of the two mixers multiply across the link: -6 dB and -6 dB make -12 dB, a gain
    // of 0.251189.
    EXPECT_NEAR(sfx->gain(0), 0.251189f, 1e-5f);
    master->setFloat("volume", -80);
    EXPECT_EQ(sfx->gain(0), 0.0f);
    // Registration takes raw pointers, so both mixers are removed before their unique_ptrs destroy
    // them at the end of the test.
    audio::unregisterMixer(sfx.get());
    audio::unregisterMixer(master.get());
}

TEST(MixerLoader, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    // A message is the file name, the JSON path of the offending value and what was expected
    // there. The whole text is compared, so rewording a message in the loader breaks these cases.
    const Case cases[] = {
        {R"({"version":1})", "m.json: /group: a value (missing)"},
        {R"({"version":1,"group":{"name":"A","children":[{"name":"A"}]}})",
         "m.json: /group/children/0/name: a group name not used before in this mixer"},
        {R"({"version":1,"group":{"name":"A","volume":-90}})",
         "m.json: /group/volume: decibels in -80..20"},
        {R"({"version":1,"group":{"name":"A"},"exposed":{"volume":"B"}})",
         "m.json: /exposed/volume: the name of a group of this mixer"},
        {R"({"version":1,"group":{"name":"A"},"output":"Master"})",
         "m.json: /output: \"Mixer/Group\" naming the group this mixer feeds"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(audio::parseMixer("m.json", c.json, err));
        EXPECT_EQ(err, c.error);
    }
}

TEST(ClipSynthesis, LengthEnvelopeAndDeterminism) {
    std::string err;
    auto tone = audio::synthesizeClip("beep.json", R"({"version":1,"length":0.5,"frequency":441,
        "volume":0.5,"envelope":{"attack":0.1,"decay":0,"sustain":1,"release":0.1}})",
                                      err);
    ASSERT_TRUE(tone) << err;
    EXPECT_EQ(tone->name, "beep");
    // Half a second at 44100 samples per second is 22050 samples.
    EXPECT_EQ(tone->samples.size(), 22050u);
    EXPECT_NEAR(tone->length(), 0.5f, 1e-6f);
    float peak = 0;
    // The wave swings both ways, so the peak is taken over absolute values. Attack and release
    // together last 0.2 s, which leaves 0.3 s at the full sustain level where the peak can reach
    // the volume.
    for (float s : tone->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.01f) << "volume scales the full-level sustain";
    // The attack rises from zero, so the first sample is exactly silent.
    EXPECT_EQ(tone->samples.front(), 0.0f);
    EXPECT_NEAR(tone->samples.back(), 0.0f, 1e-3f) << "the release ends with the clip";
    // Attack: a quarter of the way into it the level is at most a quarter.
    float early = 0;
    // The 0.1 s attack covers 4410 samples, and 1102 is a quarter of that. The envelope is at most
    // 0.25 there, so with volume 0.5 the level stays under 0.125. The bound of 0.13 leaves a
    // little room.
    for (std::size_t i = 0; i < 1102; ++i) early = std::max(early, std::fabs(tone->samples[i]));
    EXPECT_LT(early, 0.5f * 0.26f);

    // Noise needs no frequency, unlike the default waveform. The same seed must give identical
    // samples on each call, and another seed different ones.
    auto a = audio::synthesizeClip(
        "n.json", R"({"version":1,"length":0.1,"waveform":"noise","seed":4})", err);
    auto b = audio::synthesizeClip(
        "n.json", R"({"version":1,"length":0.1,"waveform":"noise","seed":4})", err);
    auto c = audio::synthesizeClip(
        "n.json", R"({"version":1,"length":0.1,"waveform":"noise","seed":5})", err);
    ASSERT_TRUE(a && b && c) << err;
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_NE(a->samples, c->samples);
}

TEST(ClipSynthesis, DescriptorErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Length is checked before frequency: the first case lacks both and reports the length. The
    // fourth names no waveform and still has to give a frequency. The length limits apply at both
    // ends, so a negative value and a huge one get the same message.
    const Case cases[] = {
        {R"({"version":1})", "s.json: /length: a value (missing)"},
        {R"({"version":1,"length":-1,"frequency":1})",
         "s.json: /length: a length in seconds above 0 and at most 600"},
        {R"({"version":1,"length":1e9,"frequency":1})",
         "s.json: /length: a length in seconds above 0 and at most 600"},
        {R"({"version":1,"length":1})", "s.json: /frequency: a value (missing)"},
        {R"({"version":1,"length":1,"waveform":"organ","frequency":1})",
         "s.json: /waveform: one of sine, square, triangle, saw, noise"},
        {R"({"version":1,"length":1,"frequency":1,"envelope":{"sustain":2}})",
         "s.json: /envelope/sustain: a level in 0..1"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(audio::synthesizeClip("s.json", c.json, err));
        EXPECT_EQ(err, c.error);
    }
}

TEST(ClipSynthesis, ShippedDescriptorsLoad) {
    for (const char* name : {"tick", "explosion", "run", "horn", "synth"}) {
        std::string err;
        auto c =
            audio::loadClip(std::string(SIDELANE_ASSETS_DIR) + "/sounds/" + name + ".json", err);
        // A clip that fails to load ends the test here, because the next lines dereference it. The
        // mixers below are only checked for loading, so one failure there does not hide the other.
        ASSERT_TRUE(c) << err;
        EXPECT_EQ(c->name, name);
        EXPECT_GT(c->samples.size(), 0u);
    }
    for (const char* name : {"main", "sfx"}) {
        std::string err;
        EXPECT_TRUE(audio::loadMixer(
            std::string(SIDELANE_ASSETS_DIR) + "/sounds/mixers/" + name + ".json", err))
            << err;
    }
}

TEST(WavLoader, DecodesPcmAndFloatDownmixedAndResampled) {
    std::string err;
    // Stereo 16-bit at 44100: left and right average.
    auto bytes = wav(1, 2, 44100, 16, pcm16({16384, 0, -32768, -32768, 0, 16384}));
    auto clip = audio::decodeWav("s.wav", bytes.data(), bytes.size(), err);
    ASSERT_TRUE(clip) << err;
    ASSERT_EQ(clip->samples.size(), 3u);
    // Samples are divided by 32768 and then averaged over the channels: 16384 becomes 0.5, and
    // with a silent other side 0.25. With both sides at -32768 the result is -1, which a divisor
    // of 32767 would miss by more than the tolerance.
    EXPECT_NEAR(clip->samples[0], 0.25f, 1e-6f);
    EXPECT_NEAR(clip->samples[1], -1.0f, 1e-6f);
    EXPECT_NEAR(clip->samples[2], 0.25f, 1e-6f);

    // Float mono at 22050: twice the samples, the in-between ones interpolated.
    std::vector<std::uint8_t> f;
    for (float v : {0.0f, 1.0f, 0.5f}) {
        std::uint8_t b[4];
        // This copies the float in the host's byte order, which matches the file format on
        // little-endian machines.
        std::memcpy(b, &v, 4);
        f.insert(f.end(), b, b + 4);
    }
    bytes = wav(3, 1, 22050, 32, f);
    clip = audio::decodeWav("f.wav", bytes.data(), bytes.size(), err);
    ASSERT_TRUE(clip) << err;
    // Three samples at half the rate become five, not six: the output stops at the last input
    // sample because there is nothing after it to interpolate towards. The values are 0, 0.5, 1,
    // 0.75 and 0.5.
    ASSERT_EQ(clip->samples.size(), 5u);
    EXPECT_NEAR(clip->samples[1], 0.5f, 1e-6f);
    EXPECT_NEAR(clip->samples[3], 0.75f, 1e-6f);
    // The length follows from the resampled data at 44100, not from the rate in the file.
    EXPECT_NEAR(clip->length(), 5.0f / 44100, 1e-9f);
}

TEST(WavLoader, RejectsWhatItCannotRead) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // The complete file has 44 header bytes and 8 sample bytes. Cutting 3 leaves 5 bytes of
    // samples where the chunk size still says 8, so the error points at that size, at byte 40.
    auto truncated = wav(1, 1, 44100, 16, pcm16({1, 2, 3, 4}));
    truncated.resize(truncated.size() - 3);
    // Each offset names the field at fault: 20 is the format tag, also reported when the bit depth
    // does not suit it, and 22 is the channel count. A missing data chunk has no position of its
    // own, so byte 12, where the chunks begin, is given.
    const Case cases[] = {
        {"not a wav",
         {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0},
         "x.wav: byte 0: a RIFF WAVE header"},
        {"8-bit pcm", wav(1, 1, 8000, 8, {1, 2, 3}),
         "x.wav: byte 20: 16-bit PCM or 32-bit float samples"},
        {"24-bit pcm", wav(1, 1, 8000, 24, {1, 2, 3}),
         "x.wav: byte 20: 16-bit PCM or 32-bit float samples"},
        {"compressed", wav(2, 1, 8000, 4, {1, 2, 3}),
         "x.wav: byte 20: 16-bit PCM or 32-bit float samples"},
        {"no data", wav(1, 1, 44100, 16, {}, false), "x.wav: byte 12: a data chunk"},
        {"no channels", wav(1, 0, 44100, 16, {}), "x.wav: byte 22: at least one channel"},
        {"chunk past the end", truncated, "x.wav: byte 40: a chunk that fits in the file"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(audio::decodeWav("x.wav", c.bytes.data(), c.bytes.size(), err)) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
    }
}

TEST(WavLoader, ThroughTheAssetCacheByExtension) {
    // The upper-case extension is deliberate: choosing the WAV decoder must not depend on case.
    // The clip's name loses both the folder and the extension.
    const std::string path = ::testing::TempDir() + "sl_anim_step.WAV";
    auto bytes = wav(1, 1, 44100, 16, pcm16({100, 200, 300, 400}));
    {
        // The file is closed inside this block so that its bytes are flushed before the loader
        // opens it by path.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string err;
    const auto* clip = runtime::Assets::load<AudioClip>(path, err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->name, "sl_anim_step");
    EXPECT_EQ(clip->samples.size(), 4u);
    EXPECT_FALSE(runtime::Assets::load<AudioClip>("sounds/none.json", err));
    // Only the end of the message is compared, which leaves open what path the loader puts before
    // the file name. A file that cannot be read is reported at the root path "/".
    EXPECT_NE(err.find("none.json: /: a readable file"), std::string::npos) << err;
    std::remove(path.c_str());
}
