/*
 * Drives the "volume" parameter of two mixers from two sliders, whose values are kept in the
 * preferences as "mainVol" and "sfxVol". The first frame fills in missing keys and loads both
 * values; after that onFrame copies each slider to its mixer, so the sliders are the live source.
 * Slider movements reach the preferences only through DebugVolume, and loadSoundStates puts the
 * sliders and mixers back to the stored values.
 */
#include "game/settings/mainVolumeControl.h"

#include "game/debug/DebugManager.h"
#include "platform/Prefs.h"

namespace game {

using platform::Prefs;

platform::Ref<mainVolumeControl> mainVolumeControl::inst;

void mainVolumeControl::describe(platform::TypeBuilder& t) {
    t.field("main_mixer", &mainVolumeControl::main_mixer)
        .field("sfx_mixer", &mainVolumeControl::sfx_mixer)
        .field("volumeSlider", &mainVolumeControl::volumeSlider)
        .field("sfxSlider", &mainVolumeControl::sfxSlider)
        .op("DebugVolume", &mainVolumeControl::DebugVolume)
        .op("loadSoundStates", &mainVolumeControl::loadSoundStates)
        .op("loadDefaults", &mainVolumeControl::loadDefaults);
}
SL_REGISTER(mainVolumeControl)
static const bool g_mainVolumeControlInst =
    platform::registerStatic("mainVolumeControl.inst", &mainVolumeControl::inst);

namespace {

// Takes a value on the slider's scale and adds the shift here, so sliders and preferences hold the
// unshifted number and only the mixer gets the shifted one.
void setMixer(const platform::AudioMixer* mixer, float sliderValue) {
    // A settings screen without its mixer still works as a screen; nothing to drive.
    if (mixer) mixer->setFloat("volume", sliderValue + mainVolumeControl::kSliderToDb);
}

}  // namespace

void mainVolumeControl::onCreate() {
    inst = this;
}

// Sets the slider as well as the mixer, because onFrame would soon overwrite a mixer value that
// the slider does not share. Without a slider the mixer value set here is left alone by onFrame.
void mainVolumeControl::applyMain(float value) {
    if (volumeSlider) volumeSlider->setValue(value);
    setMixer(main_mixer.ptr, value);
}

void mainVolumeControl::applySfx(float value) {
    if (sfxSlider) sfxSlider->setValue(value);
    setMixer(sfx_mixer.ptr, value);
}

void mainVolumeControl::onFirstFrame() {
    // Writing defaults for absent keys lets the reads below, and those in DebugVolume, do without
    // a fallback.
    if (!Prefs::hasKey("mainVol")) Prefs::setFloat("mainVol", kDefaultMainVol);
    if (!Prefs::hasKey("sfxVol")) Prefs::setFloat("sfxVol", kDefaultSfxVol);
    const float m = Prefs::getFloat("mainVol");
    const float s = Prefs::getFloat("sfxVol");
    DebugManager::LogFormat("Awake: mainVol = {0}, sfxVol = {1}", m, s);
    setMixer(main_mixer.ptr, m);
    if (volumeSlider) volumeSlider->setValue(m);
    setMixer(sfx_mixer.ptr, s);
    if (sfxSlider) sfxSlider->setValue(s);
}

void mainVolumeControl::onFrame() {
    // The 0 for a missing slider reaches only the log; the mixer write below tests the slider
    // again.
    const float sfx = sfxSlider ? sfxSlider->value() : 0.0f;
    DebugManager::LogFormat("Update: sfxSlider.value = {0}", sfx);
    // Re-derived every frame: whatever else wrote the mixers lasts only until here.
    if (volumeSlider) setMixer(main_mixer.ptr, volumeSlider->value());
    if (sfxSlider) setMixer(sfx_mixer.ptr, sfx);
}

void mainVolumeControl::DebugVolume() {
    // Without a slider there is no value to keep; the stored one stays as it was.
    const float m = volumeSlider ? volumeSlider->value() : Prefs::getFloat("mainVol");
    const float s = sfxSlider ? sfxSlider->value() : Prefs::getFloat("sfxVol");
    Prefs::setFloat("mainVol", m);
    Prefs::setFloat("sfxVol", s);
    DebugManager::LogFormat("DebugVolume: Saved mainVol = {0}, sfxVol = {1}", m, s);
}

void mainVolumeControl::loadSoundStates() {
    // A missing key reads as 0 here, not as the default, though onFirstFrame has filled in both
    // keys once it has run.
    const float m = Prefs::getFloat("mainVol", 0.0f);
    const float s = Prefs::getFloat("sfxVol", 0.0f);
    DebugManager::LogFormat("loadSoundStates: mainVol = {0}, sfxVol = {1}", m, s);
    applyMain(m);
    applySfx(s);
}

void mainVolumeControl::loadDefaults() {
    Prefs::setFloat("mainVol", kDefaultMainVol);
    Prefs::setFloat("sfxVol", kDefaultMainVol);
    DebugManager::Log("loadDefaults: Loaded default mainVol = 35f, sfxVol = 35f");
    // Reads the values back from the preferences, so it has to follow the writes above.
    loadSoundStates();
}

}  // namespace game
