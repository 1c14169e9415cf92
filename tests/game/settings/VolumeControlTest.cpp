// The volume control on a settings screen with the game's two mixers: first-frame defaults,
// sliders driving the mixers every frame, storing and loading, the exact log lines, and what
// a source on the effects mixer is heard at.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "game/settings/mainVolumeControl.h"
#include "game/settings/volumeSliderSc.h"
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/UI.h"
#include "runtime/audio/AudioSystem.h"
#include "support/GameLog.h"

using game::mainVolumeControl;
using platform::Prefs;
using testing_support::TestWorld;

namespace {

// Two sliders 0..60, the control, the game's mixers, a looping tone on the effects group, and
// a slider listener bound to the main slider.
const char* kScene = R"({"version": 1, "name": "Volumes", "objects": [
  {"id": "main", "name": "MainSlider", "components": [{"type": "Slider", "fields": {
    "minValue": 0, "maxValue": 60, "onValueChanged": [{"target": {"ref": "listen"},
    "op": "OnSliderValueChanged"}]}}]},
  {"id": "sfx", "name": "SfxSlider", "components": [{"type": "Slider", "fields": {
    "minValue": 0, "maxValue": 60}}]},
  {"id": "listen", "name": "Listener", "components": [{"type": "volumeSliderSc"}]},
  {"id": "ctl", "name": "Volumes", "components": [{"type": "mainVolumeControl", "fields": {
    "main_mixer": "sounds/mixers/main.json", "sfx_mixer": "sounds/mixers/sfx.json",
    "volumeSlider": {"ref": "main", "component": "Slider"},
    "sfxSlider": {"ref": "sfx", "component": "Slider"}}}]},
  {"id": "hum", "name": "Hum", "components": [{"type": "AudioSource", "fields": {
    "clip": "sounds/horn.json", "loop": true, "outputGroup": "SFX",
    "mixer": "sounds/mixers/sfx.json"}}]}
]})";

// A slider value is turned into decibels by subtracting 40, so the range 0 to 60 covers -40 dB to
// +20 dB. The tests use this relation throughout.
struct Volumes : ::testing::Test {
    game_log::GateReset gate;
    TestWorld w;
    mainVolumeControl* ctl = nullptr;
    platform::Slider* mainSlider = nullptr;
    platform::Slider* sfxSlider = nullptr;

    // Preferences are static and shared by the tests, so they are cleared before and after each
    // one.
    void SetUp() override { Prefs::deleteAll(); }
    void TearDown() override { Prefs::deleteAll(); }

    // Fetches the component pointers again on each call, because a reload replaces the scene they
    // belong to. A pointer kept from an earlier load must not be used.
    void load() {
        ASSERT_EQ(w.load(kScene), "");
        ctl = w.byId("ctl")->getComponent<mainVolumeControl>();
        mainSlider = w.byId("main")->getComponent<platform::Slider>();
        sfxSlider = w.byId("sfx")->getComponent<platform::Slider>();
        ASSERT_TRUE(ctl && mainSlider && sfxSlider);
    }
    static float db(const platform::AudioMixer* m) {
        // The start value lies far outside the sliders' range, so a failed read cannot pass for a
        // real level in the caller's comparison either.
        float v = -999;
        EXPECT_TRUE(m->getFloat("volume", v));
        return v;
    }
    // Goes through ctl, so load() must have run first.
    float mainDb() const { return db(ctl->main_mixer.ptr); }
    float sfxDb() const { return db(ctl->sfx_mixer.ptr); }
};

}  // namespace

// The two keys are handled independently: a missing one gets its default, 35 for main or 45 for
// effects, while a stored one is kept.
TEST_F(Volumes, FirstFrameFillsMissingKeysAndAppliesStoredValues) {
    struct Case {
        const char* name;
        // An empty optional means the key is not written at all, which is different from storing
        // 0.
        std::optional<float> storedMain, storedSfx;
        float main, sfx;  // slider values after the first frame (and stored)
    };
    // On a fresh install 35 gives -5 dB and 45 gives 5 dB. The last case shows that the key's
    // presence decides, not its value: a stored 0 must not be mistaken for a missing key and
    // replaced by the default.
    const Case cases[] = {
        {"fresh install", {}, {}, 35, 45},
        {"only main stored", 10.0f, {}, 10, 45},
        {"only sfx stored", {}, 12.5f, 35, 12.5f},
        {"both stored", 50.0f, 20.0f, 50, 20},
        {"stored silence is kept", 0.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::deleteAll();
        if (c.storedMain) Prefs::setFloat("mainVol", *c.storedMain);
        if (c.storedSfx) Prefs::setFloat("sfxVol", *c.storedSfx);
        load();
        w.frame();
        // The fallback of -1 is no case's expected value, so a key the first frame failed to write
        // shows up as a mismatch.
        EXPECT_EQ(Prefs::getFloat("mainVol", -1), c.main);
        EXPECT_EQ(Prefs::getFloat("sfxVol", -1), c.sfx);
        EXPECT_EQ(mainSlider->value(), c.main);
        EXPECT_EQ(sfxSlider->value(), c.sfx);
        EXPECT_FLOAT_EQ(mainDb(), c.main - 40);
        EXPECT_FLOAT_EQ(sfxDb(), c.sfx - 40);
    }
}

TEST_F(Volumes, SlidersDriveTheMixersInTheSameFrameAndOverrideOtherWrites) {
    load();
    w.frame();
    // Worked from value minus 40: 10 gives -30, 60 gives 20 and 0 gives -40. The last move leaves
    // the effects slider at 40, so 0 dB is the level that must return after the mute below.
    const struct {
        float main, sfx, mainDb, sfxDb;
    } moves[] = {{10, 45, -30, 5}, {60, 0, 20, -40}, {40, 40, 0, 0}};
    for (const auto& m : moves) {
        mainSlider->setValue(m.main);
        sfxSlider->setValue(m.sfx);
        w.frame();
        EXPECT_FLOAT_EQ(mainDb(), m.mainDb) << m.main;
        EXPECT_FLOAT_EQ(sfxDb(), m.sfxDb) << m.sfx;
    }
    // A mute written elsewhere lasts only until the control's next frame.
    ctl->sfx_mixer->setFloat("volume", platform::AudioMixer::kSilentDb);
    // The slider has not moved, so the level comes back only because the control writes the mixers
    // every frame and not just on a change.
    w.frame();
    EXPECT_FLOAT_EQ(sfxDb(), 0);
}

TEST_F(Volumes, StoreLoadAndDefaults) {
    load();
    w.frame();
    mainSlider->setValue(12);
    sfxSlider->setValue(7.5f);
    // No frame has run since the sliders were set, so the values stored must be read from the
    // sliders themselves.
    ctl->DebugVolume();
    EXPECT_EQ(Prefs::getFloat("mainVol"), 12);
    EXPECT_EQ(Prefs::getFloat("sfxVol"), 7.5f);

    // Missing keys read as 0: silence at -40 dB.
    Prefs::deleteKey("mainVol");
    Prefs::deleteKey("sfxVol");
    // Unlike the first frame, this does not fill in the defaults for missing keys. It sets sliders
    // and mixers within the call, without waiting for a frame.
    ctl->loadSoundStates();
    EXPECT_EQ(mainSlider->value(), 0);
    EXPECT_EQ(sfxSlider->value(), 0);
    EXPECT_FLOAT_EQ(mainDb(), -40);
    EXPECT_FLOAT_EQ(sfxDb(), -40);

    // Writes the preferences first and then loads them back, which moves the sliders and mixers
    // too. Effects end at 35 here, not at the 45 of a first launch.
    ctl->loadDefaults();
    EXPECT_EQ(Prefs::getFloat("mainVol"), 35);
    EXPECT_EQ(Prefs::getFloat("sfxVol"), 35) << "the defaults command uses 35 for both";
    EXPECT_EQ(mainSlider->value(), 35);
    EXPECT_EQ(sfxSlider->value(), 35);
    EXPECT_FLOAT_EQ(mainDb(), -5);
    EXPECT_FLOAT_EQ(sfxDb(), -5);
}

TEST_F(Volumes, LogLinesThroughTheGate) {
    load();
    w.frame();
    EXPECT_FALSE(w.logged("Awake:")) << "the gate is closed";
    w.frames(2);
    EXPECT_TRUE(game_log::messages(w).empty());

    // It has its own log, so the lines expected below are not mixed with those of the first world.
    TestWorld fresh;  // a second world with the gate open from the start
    // Must come before the load, or the Awake line at the head of the expected list would be lost.
    // The switch is static and not tied to one world.
    game::DebugManager::EnableDebugLogs(true);
    ASSERT_EQ(fresh.load(kScene), "");
    fresh.frame();
    auto* c = fresh.byId("ctl")->getComponent<mainVolumeControl>();
    // The main slider's listener logs at once, inside setValue(). The effects slider has no
    // listener, so its value appears only in the Update lines.
    fresh.byId("main")->getComponent<platform::Slider>()->setValue(12.5f);
    c->DebugVolume();
    c->loadDefaults();
    fresh.frame();
    // The order is part of the check. In loadDefaults the slider moves from 12.5 to 35 after the
    // stored values have been read, so its line follows the one from loadSoundStates.
    const std::vector<std::string> want = {
        "INFO Awake: mainVol = 35, sfxVol = 45",
        "INFO Slider Value: 35",  // the first frame sets the main slider
        "INFO Update: sfxSlider.value = 45",
        "INFO Slider Value: 12.5",
        "INFO DebugVolume: Saved mainVol = 12.5, sfxVol = 45",
        "INFO loadDefaults: Loaded default mainVol = 35f, sfxVol = 35f",
        "INFO loadSoundStates: mainVol = 35, sfxVol = 35",
        "INFO Slider Value: 35",
        "INFO Update: sfxSlider.value = 35",
    };
    EXPECT_EQ(game_log::messages(fresh), want);
}

// The main slider stays at 35, or -5 dB, throughout. The gains expected here carry no factor for
// it, since the hum plays through the effects mixer alone.
TEST_F(Volumes, EffectsSliderChangesWhatTheMixHears) {
    load();
    w.frame();
    auto* hum = w.byId("hum")->getComponent<platform::AudioSource>();
    ASSERT_TRUE(hum->isPlaying());
    // Mixes 2048 stereo frames, hence 4096 interleaved samples, and returns the largest absolute
    // one.
    auto peak = [&] {
        std::vector<float> out(2048 * 2);
        runtime::AudioSystem::current()->mix(out.data(), 2048, 44100, 2);
        float p = 0;
        for (float s : out) p = std::fmax(p, std::fabs(s));
        return p;
    };
    sfxSlider->setValue(40);  // 0 dB
    w.frame();
    const float atZero = peak();
    // This peak is the divisor in the ratios below, so the test stops here if nothing was heard.
    ASSERT_GT(atZero, 0.0f);
    sfxSlider->setValue(20);  // -20 dB: a tenth of the amplitude
    w.frame();
    // 20 - 40 is -20 dB, and 10^(-20/20) is 0.1. The source's own volume still multiplies the
    // mixer's gain.
    EXPECT_NEAR(hum->effectiveGain(), 0.1f * hum->volume, 1e-5f);
    EXPECT_NEAR(peak() / atZero, 0.1f, 0.01f);
    // The bottom of the slider is quiet but not mute: -40 dB leaves a hundredth of the amplitude.
    sfxSlider->setValue(0);  // -40 dB
    w.frame();
    EXPECT_NEAR(peak() / atZero, 0.01f, 0.002f);
}
