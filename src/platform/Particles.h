// Particle systems: the game plays and stops them; the desktop draws them from these
// settings. Headless, the runtime keeps the state and a deterministic particle count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

class ParticleSystem : public Behaviour {
  public:
    static constexpr std::string_view kTypeName = "ParticleSystem";
    static void describe(TypeBuilder& t);

    // Emission settings (scene-set).
    float duration = 5;  // seconds of emission per cycle
    bool loop = true;    // cycles repeat while playing
    bool playOnAwake = true;
    float rate = 10;     // particles per second
    float lifetime = 5;  // seconds each particle lives
    float speed = 5;     // start speed, units per second
    float size = 1;      // start size
    Vec3 color{1, 1, 1};
    float alpha = 1;
    int maxParticles = 1000;

    // Starts emitting (a playing system goes on as it is; a stopped one starts a new cycle).
    void play();
    // Stops emitting; live particles run out their lifetime.
    void stop();
    // Removes every live particle at once.
    void clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return count_; }
    // Seconds into the current cycle.
    float time() const { return static_cast<float>(cycleTime_); }

    void onEnable() override;
    void onDisable() override;

    // Advances emission and ageing by dt seconds of game time (the runtime calls it).
    void simulate(float dt);

    // Runtime state.
    bool registered_ = false;

  private:
    void emit(int n);
    bool playing_ = false;
    bool emitting_ = false;
    double now_ = 0;  // simulated seconds since the system was made
    double cycleTime_ = 0;
    double pending_ = 0;          // fractional particles owed to the emission rate
    std::vector<double> births_;  // ring of birth times; all share one lifetime, so FIFO
    int head_ = 0;
    int count_ = 0;
};

}  // namespace platform
