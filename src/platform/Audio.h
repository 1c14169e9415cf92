// Sound for the game: clips, sources on objects, mixers with exposed decibel parameters,
// and the global pause. The runtime registers the source as "AudioSource" and loads clips
// ("AudioClip") and mixers ("AudioMixer") as shared assets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

// Mono float samples at kSampleRate.
class AudioClip {
  public:
    static constexpr std::string_view kAssetType = "AudioClip";
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<float> samples;

    float length() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// A mixer asset: a tree of groups, each with a volume in decibels, and parameters exposed by
// name that drive one group's volume. The asset is shared, and so is its state: every holder
// of the same mixer sees the same values. Main thread only.
class AudioMixer {
  public:
    static constexpr std::string_view kAssetType = "AudioMixer";
    // At or below this level a group is silent.
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    struct Group {
        std::string name;
        int parent = -1;  // index in groups(), -1 for the root
        float defaultDb = 0;
    };
    struct Exposed {
        std::string name;
        int group = 0;
    };

    const std::string& name() const { return name_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Exposed>& exposed() const { return exposed_; }
    int findGroup(std::string_view name) const;  // -1 when absent

    // Sets an exposed parameter, clamped to kSilentDb..kMaxDb; false when not exposed.
    bool setFloat(std::string_view parameter, float dB) const;
    // The parameter's current value; false (out untouched) when not exposed.
    bool getFloat(std::string_view parameter, float& dB) const;
    // Gives the parameter back to the asset's own value; false when not exposed.
    bool clearFloat(std::string_view parameter) const;

    float groupDb(int group) const;
    // Linear gain of a group and every group above it (into the mixer this one outputs to,
    // when it names one): the product of 10^(dB/20), 0 once any level is silent.
    float gain(int group) const;
    // Puts every group back to the asset's values (a new world starts from the asset).
    void resetState() const;

    // Loading fills these (runtime side).
    std::string name_;
    std::vector<Group> groups_;
    std::vector<Exposed> exposed_;
    std::string output_;  // "Mixer/Group" this mixer's root feeds, empty for none
    mutable std::vector<float> db_;
    mutable const AudioMixer* outputMixer_ = nullptr;
    mutable int outputGroup_ = -1;
    mutable bool outputResolved_ = false;
};

// Converts decibels to a linear gain; kSilentDb and below give 0.
float decibelsToGain(float dB);

class AudioSource : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = "AudioSource";
    static void describe(TypeBuilder& t);

    Asset<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    // Name of a mixer group ("SFX", "Music", or "Mixer/Group" to pick the mixer); looked up
    // in `mixer` when set, else in every loaded mixer in load order. Empty: no group.
    std::string outputGroup;
    Asset<AudioMixer> mixer;
    float spatialBlend = 0;  // 0 flat, 1 fully positional (the desktop may use it)

    // Starts the clip from the beginning (a playing source restarts); no clip, no sound.
    void play();
    // Stops the clip and every one-shot of this source.
    void stop();
    // Holds the clip where it is; play() restarts, unPause() goes on.
    void pause();
    void unPause();
    // Plays a clip once over whatever plays here; volumeScale multiplies the volume.
    void playOneShot(const AudioClip* oneShot, float volumeScale = 1);
    void playOneShot(Asset<AudioClip> oneShot, float volumeScale = 1) {
        playOneShot(oneShot.ptr, volumeScale);
    }
    // The clip or a one-shot is under way (also while the global pause holds it).
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    void setTime(float seconds);
    // volume x the group chain's gain (0 when muted).
    float effectiveGain() const;

    void onEnable() override;
    void onDisable() override;

    // Runtime state, kept here so the source needs no side table.
    double time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    int voice_ = -1;
    int oneShots_ = 0;
    bool registered_ = false;
};

struct Audio {
    // While paused no source advances or is heard; plays and one-shots issued meanwhile are
    // recorded and start when the pause ends.
    static void setPaused(bool paused);
    static bool paused();
};

}  // namespace platform
