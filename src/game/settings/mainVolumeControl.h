// The main and effects volume sliders: each drives one mixer's "volume" (slider value - 40 dB)
// and is kept in the preferences store under "mainVol" and "sfxVol".
#pragma once

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class mainVolumeControl : public platform::Behaviour {
    SL_TYPE(mainVolumeControl)
  public:
    // A slider value v plays its mixer at v - 40 dB.
    static constexpr float kSliderToDb = -40.0f;
    // First-run values: the main volume, and the effects volume the first frame writes.
    static constexpr float kDefaultMainVol = 35.0f;
    static constexpr float kDefaultSfxVol = 45.0f;

    // The control created last.
    static platform::Ref<mainVolumeControl> inst;

    platform::Asset<platform::AudioMixer> main_mixer;
    platform::Asset<platform::AudioMixer> sfx_mixer;
    platform::Ref<platform::Slider> volumeSlider;
    platform::Ref<platform::Slider> sfxSlider;

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Stores both slider values (not flushed).
    void DebugVolume();
    // Puts the stored values on the sliders and the mixers (0 for a missing key).
    void loadSoundStates();
    // Stores 35 for both volumes, then loads them.
    void loadDefaults();

  private:
    void applyMain(float value);
    void applySfx(float value);
};

}  // namespace game
