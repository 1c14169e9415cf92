// The sound registry on a scene object: sources made on creation, play and stop by name,
// first record wins, unknown names, and what the headless audio recorded.
#include <gtest/gtest.h>

#include "game/audio/AudioManager.h"
#include "game/audio/attachSound.h"
#include "game/audio/stopAllAudio.h"
#include "platform/Audio.h"
#include "support/GameLog.h"

using game::AudioManager;
using game_log::audioHistory;
using platform::AudioSource;
using testing_support::TestWorld;

namespace {

// Two tick records of one name (the second louder and looping), a looping run and a horn.
const char* kScene = R"({"version": 1, "name": "Sounds", "objects": [
  {"id": "player", "name": "Player", "tag": "Player", "components": [
    {"type": "AudioManager", "fields": {"sfx_gp": "sfx/SFX", "sounds": [
      {"name": "tick", "clip": "sounds/tick.json", "volume": 0.5, "pitch": 1.5},
      {"name": "run", "clip": "sounds/run.json", "volume": 0.8, "loop": true},
      {"name": "tick", "clip": "sounds/horn.json", "volume": 1, "loop": true},
      {"name": "horn", "clip": "sounds/horn.json", "volume": 7, "pitch": 0}
    ]}}]},
  {"id": "mix", "components": [{"type": "stopAllAudio", "fields": {
    "main_mixer": "sounds/mixers/main.json", "sfx_mixer": "sounds/mixers/sfx.json"}}]}
]})";

struct Registry : ::testing::Test {
    game_log::GateReset gate;
    TestWorld w;
    AudioManager* am = nullptr;

    void SetUp() override {
        ASSERT_EQ(w.load(kScene), "");
        am = w.byId("player")->getComponent<AudioManager>();
        ASSERT_NE(am, nullptr);
    }
};

}  // namespace

TEST_F(Registry, EverySoundGetsItsOwnSourceSetFromItsRecord) {
    EXPECT_EQ(AudioManager::inst.get(), am);
    const auto sources = w.byId("player")->getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 4u);
    struct Want {
        float volume, pitch;
        bool loop;
    };
    // Volume and pitch are kept to their ranges (0..1, 0.1..3).
    const Want want[] = {{0.5f, 1.5f, false}, {0.8f, 1, true}, {1, 1, true}, {1, 0.1f, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        const game::Sound& s = am->sounds[i];
        ASSERT_TRUE(s.source) << i;
        EXPECT_EQ(s.source.get(), sources[i]) << "one source per record, in order";
        EXPECT_EQ(s.source->clip.ptr, s.clip.ptr) << i;
        EXPECT_FLOAT_EQ(s.source->volume, want[i].volume) << i;
        EXPECT_FLOAT_EQ(s.source->pitch, want[i].pitch) << i;
        EXPECT_EQ(s.source->loop, want[i].loop) << i;
        EXPECT_EQ(s.source->outputGroup, "sfx/SFX") << i;
        EXPECT_FALSE(s.source->isPlaying()) << "nothing sounds until asked by name";
    }
}

TEST_F(Registry, PlayAndStopByNameReachOnlyTheFirstRecordOfThatName) {
    w.frame();
    am->Play("tick");
    EXPECT_TRUE(am->sounds[0].source->isPlaying());
    EXPECT_FALSE(am->sounds[2].source->isPlaying()) << "a later record of the same name";
    am->Stop("tick");
    EXPECT_FALSE(am->sounds[0].source->isPlaying());
    EXPECT_EQ(audioHistory(), (std::vector<std::string>{"play Player tick", "stop Player tick"}));
    // The group the registry routes to carries the mixer's level.
    am->Play("run");
    EXPECT_NEAR(am->sounds[1].source->effectiveGain(), 0.8f, 1e-5f);
}

// The player's controller plays "run" in every moving physics step: a loop that is
// already playing carries on (restarting it each step would leave only its first 20 ms
// ever heard); a sound that does not loop starts again from the beginning.
TEST_F(Registry, PlayKeepsAPlayingLoopGoingAndRestartsAOneShot) {
    struct Case {
        const char* name;
        int record;
        bool restarts;
    };
    for (const Case c : {Case{"run", 1, false}, Case{"horn", 3, true}}) {
        SCOPED_TRACE(c.name);
        AudioSource& src = *am->sounds[static_cast<std::size_t>(c.record)].source;
        am->Play(c.name);
        w.seconds(0.1f);
        ASSERT_TRUE(src.isPlaying());
        const float before = src.time();
        EXPECT_GT(before, 0.0f);  // the horn plays at a tenth of its speed
        am->Play(c.name);
        EXPECT_TRUE(src.isPlaying());
        if (c.restarts)
            EXPECT_EQ(src.time(), 0.0f);
        else
            EXPECT_EQ(src.time(), before);
        am->Stop(c.name);
    }
    // A stopped loop starts from the beginning as before.
    am->Play("run");
    EXPECT_EQ(am->sounds[1].source->time(), 0.0f);
    EXPECT_TRUE(am->sounds[1].source->isPlaying());
}

TEST_F(Registry, UnknownNamesAreIgnoredAndReportedThroughTheGate) {
    am->Play("Run");  // names are case-sensitive
    am->Stop("nothing");
    for (const game::Sound& s : am->sounds) EXPECT_FALSE(s.source->isPlaying());
    EXPECT_TRUE(audioHistory().empty());
    EXPECT_FALSE(w.logged("unknown sound")) << "gate closed";
    game::DebugManager::EnableDebugLogs(true);
    am->Play("Run");
    EXPECT_TRUE(w.logged("WARNING AudioManager: Play of unknown sound \"Run\" ignored"));
}

TEST_F(Registry, RegistrySourcesDoNotPlayWhenTheirObjectIsSwitchedBackOn) {
    w.frame();
    w.byId("player")->setActive(false);
    w.byId("player")->setActive(true);
    w.frame();
    EXPECT_TRUE(audioHistory().empty());
}

TEST(RegistryInstance, TheRegistryCreatedLastIsTheInstanceAndAGoneOneReadsEmpty) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [
      {"id": "a", "components": [{"type": "AudioManager"}]},
      {"id": "b", "components": [{"type": "AudioManager"}]}]})"),
              "");
    EXPECT_EQ(AudioManager::inst.get(), w.byId("b")->getComponent<AudioManager>());
    platform::destroy(w.byId("b"));
    EXPECT_FALSE(AudioManager::inst);
}

TEST_F(Registry, PausingSilencesBothMixersWhateverTheVolumesAndUnpausingGoesBackToZero) {
    auto* mute = w.byId("mix")->getComponent<game::stopAllAudio>();
    ASSERT_NE(mute, nullptr);
    w.frame();
    // The user's volumes, as the volume settings would have set them.
    mute->main_mixer->setFloat("volume", -12);
    mute->sfx_mixer->setFloat("volume", 6);
    am->Play("run");
    AudioSource& run = *am->sounds[1].source;
    EXPECT_GT(run.effectiveGain(), 0.0f);

    mute->stopAllAudiosInGame();
    float main = 1, sfx = 1;
    ASSERT_TRUE(mute->main_mixer->getFloat("volume", main));
    ASSERT_TRUE(mute->sfx_mixer->getFloat("volume", sfx));
    EXPECT_EQ(main, -80.0f);
    EXPECT_EQ(sfx, -80.0f);
    EXPECT_EQ(run.effectiveGain(), 0.0f) << "silent through its group";

    mute->replayAllAudio();
    ASSERT_TRUE(mute->main_mixer->getFloat("volume", main));
    ASSERT_TRUE(mute->sfx_mixer->getFloat("volume", sfx));
    EXPECT_EQ(main, 0.0f);
    EXPECT_EQ(sfx, 0.0f);
    EXPECT_NEAR(run.effectiveGain(), 0.8f, 1e-5f);
}

TEST(StopAllAudio, OnItsFirstFrameItListsTheScenesSourcesAndRoutesThoseWithoutAGroup) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [
      {"id": "radio", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
      {"id": "door", "components": [{"type": "AudioSource", "fields": {"outputGroup": "SFX"}}]},
      {"id": "off", "active": false, "components": [{"type": "AudioSource"}]},
      {"id": "mix", "components": [{"type": "stopAllAudio", "fields": {"mixer": "Music"}}]}]})"),
              "");
    auto* mute = w.byId("mix")->getComponent<game::stopAllAudio>();
    EXPECT_TRUE(mute->audioSources.empty());
    w.frame();
    ASSERT_EQ(mute->audioSources.size(), 2u) << "sources on inactive objects are not found";
    EXPECT_EQ(w.byId("radio")->getComponent<AudioSource>()->outputGroup, "Music");
    EXPECT_EQ(w.byId("door")->getComponent<AudioSource>()->outputGroup, "SFX");
    // No mixers set: muting does nothing and does not fail.
    mute->stopAllAudiosInGame();
    mute->replayAllAudio();
}

TEST(AttachSound, PlaysItsClipOnTheGivenSourceAndStopsIt) {
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version": 1, "objects": [
      {"id": "door", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/tick.json"}},
        {"type": "attachSound", "fields": {"clip": "sounds/horn.json", "source": {"ref": "door"}}}]},
      {"id": "lonely", "components": [{"type": "attachSound", "fields": {"clip": "sounds/horn.json"}}]}]})"),
              "");
    auto* as = w.byId("door")->getComponent<game::attachSound>();
    as->playSound();
    EXPECT_EQ(as->source->clip.ptr, as->clip.ptr);
    EXPECT_TRUE(as->source->isPlaying());
    as->stopSound();
    EXPECT_FALSE(as->source->isPlaying());
    // The scene source played its own clip on awake first.
    EXPECT_EQ(audioHistory(),
              (std::vector<std::string>{"play door tick", "play door horn", "stop door horn"}));
    // Without a source, nothing plays and nothing breaks.
    auto* lonely = w.byId("lonely")->getComponent<game::attachSound>();
    lonely->playSound();
    lonely->stopSound();
    EXPECT_EQ(audioHistory().size(), 3u);
}
