// Sources in a world: run-time and scene sources, what the history records, the global
// pause, one-shots and what mix() hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "runtime/audio/AudioAssets.h"
#include "runtime/audio/AudioSystem.h"
#include "support/TestWorld.h"

using platform::AudioClip;
using platform::AudioSource;
using runtime::AudioRecord;
using runtime::AudioSystem;
using testing_support::TestWorld;
namespace audio = runtime::audio;

namespace {

// The samples are a constant 0.5 and not a wave, so a mixed sample depends only on the gain and
// not on the playback position. The length is in seconds: 0.5 gives 22050 samples.
std::unique_ptr<AudioClip> tone(const char* name, float seconds) {
    auto c = std::make_unique<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), 0.5f);
    return c;
}

struct AudioWorld : ::testing::Test {
    // Assets outlive the world, as they do in a run.
    std::unique_ptr<AudioClip> beep = tone("beep", 0.5f);
    std::unique_ptr<AudioClip> boom = tone("boom", 0.2f);
    std::unique_ptr<platform::AudioMixer> sfx;
    // Members are destroyed in reverse order of declaration, so the world has to stay last: its
    // sources hold raw pointers to the clips and the mixer above.
    TestWorld w;

    void SetUp() override {
        std::string err;
        // The JSON has no name, so the mixer goes by its file name, "sfxmix". Effects sets no
        // level and takes the -6 dB of Bus, a gain of 0.501187.
        sfx = audio::parseMixer("sfxmix.json", R"({"version":1,"group":{"name":"Bus","volume":-6,
            "children":[{"name":"Effects"}]},"exposed":{"volume":"Bus"}})",
                                err);
        ASSERT_TRUE(sfx) << err;
    }
    AudioSystem& sys() { return *AudioSystem::current(); }
    // The clip is assigned after the component exists, so nothing starts by itself and each test
    // decides when to play. Setting ptr directly hands over the clip without loading it from a
    // path.
    AudioSource* source(const char* name, const AudioClip* clip) {
        auto* s = w.add<AudioSource>(w.object(name));
        s->clip.ptr = clip;
        return s;
    }
    // "kind object clip" for every record, oldest first.
    std::vector<std::string> history() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < sys().history().size(); ++i) {
            const AudioRecord& r = sys().history().at(i);
            // Global pause and resume belong to no source and have an empty object and clip, which
            // is why their expected lines end in two spaces.
            out.push_back(std::string(runtime::toString(r.kind)) + " " + r.object + " " + r.clip +
                          (r.whilePaused ? " (paused)" : ""));
        }
        return out;
    }
    // Needs at least one record: on an empty history the unsigned subtraction wraps to the largest
    // index.
    const AudioRecord& last() { return sys().history().at(sys().history().size() - 1); }
};

}  // namespace

TEST_F(AudioWorld, SourceAddedAtRunTimePlaysToItsEndAtItsGroupsGain) {
    AudioSource* s = source("door", beep.get());
    s->volume = 0.5f;
    s->outputGroup = "Effects";
    // A group is looked up in the source's own mixer when one is set, so this test does not
    // register the mixer.
    s->mixer.ptr = sfx.get();
    EXPECT_FALSE(s->isPlaying()) << "no clip at creation, so nothing played on awake";
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(last().gain, 0.5f * 0.501187f, 1e-5f);
    w.seconds(0.25f);
    EXPECT_NEAR(s->time(), 0.25f, 0.02f);
    // In total 0.55 s have passed, more than the 0.5 s clip, so the source has ended by itself.
    // That is recorded as "end", while "stop" is kept for a source that was stopped.
    w.seconds(0.3f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(history(), (std::vector<std::string>{"play door beep", "end door beep"}));
    // Frames as the clock counts them: played before the first frame, ended in the 30th
    // (0.5 s of 1/60 s frames: frame numbers start at 0).
    EXPECT_EQ(sys().history().at(0).frame, 0);
    EXPECT_EQ(sys().history().at(1).frame, 29);
}

TEST_F(AudioWorld, PlayRestartsALoopingSourceAndStopIsRecordedOnce) {
    AudioSource* s = source("player", beep.get());
    s->loop = true;
    s->play();
    w.seconds(0.7f);
    EXPECT_TRUE(s->isPlaying()) << "looping";
    // 0.7 s into a looping 0.5 s clip is 0.2 s into the second round. The tolerance is a little
    // more than one frame of 1/60 s.
    EXPECT_NEAR(s->time(), 0.2f, 0.02f);
    // Playing a source that is already playing starts it over. The history gets a second play with
    // no stop between, and the time is exactly 0 because no frame has run since.
    s->play();
    EXPECT_EQ(s->time(), 0.0f);
    s->stop();
    // Nothing is playing any more, so the second stop leaves no record.
    s->stop();
    EXPECT_EQ(history(), (std::vector<std::string>{"play player beep", "play player beep",
                                                   "stop player beep"}));
}

TEST_F(AudioWorld, MixerDecibelsAndMuteSetTheEffectiveGain) {
    struct Case {
        float dB;
        bool mute;
        float gain;
    };
    const Case cases[] = {
        {0, false, 1.0f}, {-6, false, 0.501187f}, {-80, false, 0.0f}, {0, true, 0.0f}};
    AudioSource* s = source("radio", beep.get());
    s->outputGroup = "Effects";
    s->mixer.ptr = sfx.get();
    for (const Case& c : cases) {
        // The exposed value replaces the -6 dB that Bus was given in the JSON and does not add to
        // it, so 0 dB gives a gain of exactly 1.
        sfx->setFloat("volume", c.dB);
        s->mute = c.mute;
        // The recorded gain is taken at the moment of playing, so each case has to play again
        // before it looks at the last record. effectiveGain() is worked out from the current
        // settings.
        s->play();
        EXPECT_NEAR(last().gain, c.gain, 1e-5f) << c.dB;
        EXPECT_NEAR(s->effectiveGain(), c.gain, 1e-5f) << c.dB;
    }
}

TEST_F(AudioWorld, GroupFoundInLoadedMixersByNameOrQualified) {
    // The source has no mixer of its own here, so its group is searched for by name among the
    // registered mixers.
    audio::registerMixer(sfx.get());
    AudioSource* s = source("a", beep.get());
    s->outputGroup = "Effects";
    EXPECT_NEAR(s->effectiveGain(), 0.501187f, 1e-5f);
    s->outputGroup = "sfxmix/Bus";
    EXPECT_NEAR(s->effectiveGain(), 0.501187f, 1e-5f);
    s->outputGroup = "NoSuchGroup";
    // An unknown group does not silence the source: it plays as if it had no group, at gain 1.
    EXPECT_EQ(s->effectiveGain(), 1.0f);
    audio::unregisterMixer(sfx.get());
}

TEST_F(AudioWorld, GlobalPauseHoldsSourcesAndDefersNewPlays) {
    AudioSource* music = source("music", beep.get());
    music->play();
    w.seconds(0.1f);
    const float before = music->time();
    platform::Audio::setPaused(true);
    EXPECT_TRUE(platform::Audio::paused());
    w.seconds(0.5f);
    // The comparison is exact on purpose: while paused, not even one frame's worth of time may be
    // added.
    EXPECT_EQ(music->time(), before) << "held";
    AudioSource* sting = source("sting", boom.get());
    // A play during the pause is recorded at once and counts as playing, but its time stays at 0
    // until the resume. The 0.5 s that pass are longer than the 0.2 s clip, so a clip that ran on
    // would have ended.
    sting->play();
    w.seconds(0.5f);
    EXPECT_EQ(sting->time(), 0.0f) << "recorded, not yet started";
    EXPECT_TRUE(sting->isPlaying());
    platform::Audio::setPaused(false);
    w.seconds(0.1f);
    EXPECT_GT(sting->time(), 0.05f);
    EXPECT_GT(music->time(), before);
    EXPECT_EQ(history(), (std::vector<std::string>{"play music beep", "globalPause  ",
                                                   "play sting boom (paused)", "globalResume  "}));
}

TEST_F(AudioWorld, OneShotsOverlapCountAsPlayingAndStopWithTheSource) {
    AudioSource* s = source("gun", nullptr);
    // One-shots bring their own clip, so the source needs none. The second argument scales the
    // gain, and a later one-shot does not cut off an earlier one.
    s->playOneShot(boom.get(), 0.5f);
    s->playOneShot(boom.get(), 1.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(sys().oneShotCount(), 2u);
    EXPECT_NEAR(sys().history().at(0).gain, 0.5f, 1e-6f);
    w.seconds(0.3f);
    EXPECT_FALSE(s->isPlaying()) << "both ran out";
    s->playOneShot(boom.get());
    // Stopping the source also drops its one-shots, although it has no clip of its own to stop.
    s->stop();
    EXPECT_EQ(sys().oneShotCount(), 0u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, DisablingASourceStopsItAndPlayOnInactiveIsRefused) {
    AudioSource* s = source("fan", beep.get());
    s->loop = true;
    s->play();
    w.world().setActive(s->gameObject(), false);
    EXPECT_FALSE(s->isPlaying());
    // A refused play logs a message and leaves no record, so the history ends with the stop caused
    // by the deactivation.
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(w.logged("cannot play while disabled or inactive"));
    EXPECT_EQ(history(), (std::vector<std::string>{"play fan beep", "stop fan beep"}));
}

TEST_F(AudioWorld, MixHearsPlayingVoicesAtTheirGain) {
    AudioSource* s = source("hum", beep.get());
    s->loop = true;
    s->volume = 0.5f;
    // The buffer starts with a value no mix here would produce, which shows that mix() overwrites
    // its output even when nothing plays.
    std::vector<float> out(256 * 2, 9.0f);
    sys().mix(out.data(), 256, 44100, 2);
    EXPECT_EQ(out[0], 0.0f) << "silence replaces what was there";
    s->play();
    // A frame runs between each change and the mix that should reflect it. The test does not claim
    // that a change is heard sooner.
    w.frame();
    sys().mix(out.data(), 256, 44100, 2);
    // The clip's 0.5 times the volume 0.5 is 0.25. Samples are interleaved, so entries 10 and 11
    // are the two channels of the same moment.
    EXPECT_NEAR(out[10], 0.25f, 1e-6f);
    EXPECT_EQ(out[10], out[11]) << "the same signal on each channel";
    platform::Audio::setPaused(true);
    w.frame();
    sys().mix(out.data(), 256, 44100, 2);
    EXPECT_EQ(out[10], 0.0f);
    platform::Audio::setPaused(false);
    s->mute = true;
    w.frame();
    sys().mix(out.data(), 256, 44100, 2);
    EXPECT_EQ(out[10], 0.0f);
}

TEST(AudioScene, SceneSourcePlaysOnAwakeWithAssetsFromTheCache) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version":1,"objects":[
      {"id":"p","name":"Player","components":[{"type":"AudioSource","fields":{
         "clip":"sounds/tick.json","outputGroup":"SFX","mixer":"sounds/mixers/sfx.json","volume":0.8}}]}]})"),
              "");
    AudioSystem& sys = *AudioSystem::current();
    // No frame has run yet: loading the scene is enough to start the source, with its clip and
    // mixer already resolved.
    ASSERT_EQ(sys.history().size(), 1u);
    const AudioRecord& r = sys.history().at(0);
    EXPECT_EQ(std::string(r.object), "Player");
    EXPECT_EQ(std::string(r.clip), "tick");
    EXPECT_NEAR(r.gain, 0.8f, 1e-6f);
    auto* s = w.byId("p")->getComponent<AudioSource>();
    ASSERT_TRUE(s->mixer);
    // The source refers to this mixer, so its effective gain follows the change without another
    // play or frame.
    s->mixer->setFloat("volume", -80);
    EXPECT_EQ(s->effectiveGain(), 0.0f);
}

TEST(AudioHistoryRing, KeepsTheNewestRecordsOldestFirst) {
    runtime::AudioHistory h;
    // Ten records more than fit push out the ten oldest, so index 0 then holds frame 10. total()
    // still counts all that were pushed.
    const std::size_t n = runtime::AudioHistory::kCapacity + 10;
    for (std::size_t i = 0; i < n; ++i) {
        AudioRecord r;
        r.frame = static_cast<int>(i);
        h.push(r);
    }
    EXPECT_EQ(h.size(), runtime::AudioHistory::kCapacity);
    EXPECT_EQ(h.total(), n);
    EXPECT_EQ(h.at(0).frame, 10);
    EXPECT_EQ(h.at(h.size() - 1).frame, static_cast<int>(n - 1));
    h.clear();
    EXPECT_EQ(h.size(), 0u);
}
