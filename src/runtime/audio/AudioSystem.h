// The audio model: sources advance in the frame, a bounded history records what starts and
// stops (the headless backend and the tests read it), and a voice table feeds mix(), which
// the desktop front end calls from its audio thread.
//
// Threading: the voice table is the only state mix() touches. It sits behind one mutex that
// the main thread holds only to start, stop or re-level a voice, and that mix() holds while
// it renders one buffer (a few hundred frames of at most kMaxVoices voices).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Audio.h"
#include "runtime/core/System.h"

namespace runtime {

struct AudioRecord {
    enum class Kind : std::uint8_t {
        Play,
        OneShot,
        Stop,
        Pause,
        UnPause,
        End,
        GlobalPause,
        GlobalResume
    };
    int frame = 0;
    Kind kind = Kind::Play;
    bool whilePaused = false;  // issued during the global pause: starts when it ends
    float gain = 0;            // effective gain when issued
    char object[48] = {};      // source object's name, cut to fit
    char clip[48] = {};
};
const char* toString(AudioRecord::Kind k);
bool& g_pausedWithoutWorld_ref();

// Fixed ring: the newest kCapacity records, oldest first.
class AudioHistory {
  public:
    static constexpr std::size_t kCapacity = 1024;
    void push(const AudioRecord& r);
    std::size_t size() const { return count_; }
    const AudioRecord& at(std::size_t i) const { return ring_[(start_ + i) % kCapacity]; }
    std::uint64_t total() const { return total_; }  // ever recorded, dropped ones included
    void clear() { start_ = count_ = 0; }

  private:
    std::array<AudioRecord, kCapacity> ring_{};
    std::size_t start_ = 0, count_ = 0;
    std::uint64_t total_ = 0;
};

class AudioSystem final : public System {
  public:
    static constexpr int kMaxVoices = 128;
    static constexpr int kMaxOneShots = 96;

    AudioSystem();
    // The current world's audio system, or null.
    static AudioSystem* current();

    void update(World& world, float dt) override;
    void shutdown(World&) override;

    const AudioHistory& history() const { return history_; }
    AudioHistory& history() { return history_; }
    bool paused() const { return paused_; }
    void setPaused(bool p);
    std::size_t sourceCount() const { return sources_.size(); }
    std::size_t oneShotCount() const;

    // Renders every audible voice into `out` (frames x channels, interleaved, the same mono
    // signal on each channel), replacing what was there.
    void mix(float* out, int frames, int sampleRate, int channels = 1);

    // Called by platform::AudioSource.
    void add(platform::AudioSource* s);
    void remove(platform::AudioSource* s);
    void play(platform::AudioSource& s);
    void stop(platform::AudioSource& s, bool record);
    void oneShot(platform::AudioSource& s, const platform::AudioClip* clip, float volumeScale);
    void record(AudioRecord::Kind kind, const platform::AudioSource* s,
                const platform::AudioClip* clip, float gain);

  private:
    struct Voice {
        const platform::AudioClip* clip = nullptr;
        double position = 0;  // in clip samples
        float gain = 0;
        float pitch = 1;
        bool loop = false;
        bool held = false;
        bool active = false;
    };
    struct OneShot {
        platform::AudioSource* source = nullptr;
        const platform::AudioClip* clip = nullptr;
        float volumeScale = 1;
        double time = 0;
        int voice = -1;
        bool active = false;
    };
    int takeVoice(const platform::AudioClip* clip, bool loop);  // under mutex_
    void releaseVoice(int v);                                   // under mutex_
    void endOneShot(OneShot& o);

    std::vector<platform::AudioSource*> sources_;  // creation order
    std::vector<platform::AudioSource*> scratch_;
    std::array<OneShot, kMaxOneShots> oneShots_{};
    AudioHistory history_;
    bool paused_ = false;

    std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
};

}  // namespace runtime
