// Particle systems headless: emission and ageing advance with game time, so the count after
// any sequence of frames is the same on every run.
#include "platform/Particles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/System.h"
#include "runtime/core/World.h"

namespace runtime {

class ParticleSystems final : public System {
  public:
    ParticleSystems() {
        systems_.reserve(64);
        scratch_.reserve(64);
    }
    static ParticleSystems* current() {
        World* w = World::currentOrNull();
        return w ? w->system<ParticleSystems>() : nullptr;
    }
    void add(platform::ParticleSystem* p) {
        if (p->registered_) return;
        p->registered_ = true;
        auto it = std::upper_bound(systems_.begin(), systems_.end(), p, [](auto* a, auto* b) {
            return a->creationOrder() < b->creationOrder();
        });
        systems_.insert(it, p);
    }
    void remove(platform::ParticleSystem* p) {
        if (!p->registered_) return;
        p->registered_ = false;
        systems_.erase(std::remove(systems_.begin(), systems_.end(), p), systems_.end());
    }
    void update(World&, float dt) override {
        if (!(dt > 0)) return;
        scratch_.assign(systems_.begin(), systems_.end());
        for (platform::ParticleSystem* p : scratch_)
            if (p->registered_ && p->alive()) p->simulate(dt);
    }
    void shutdown(World&) override {
        for (auto* p : systems_) p->registered_ = false;
        systems_.clear();
    }

  private:
    std::vector<platform::ParticleSystem*> systems_;
    std::vector<platform::ParticleSystem*> scratch_;
};

namespace {
// After the animators, whose events often start effects.
const bool g_system = registerSystem<ParticleSystems>(priority::kAnimation + 50);
}  // namespace

}  // namespace runtime

namespace platform {

SL_DESCRIBE(ParticleSystem, SL_FIELDS(duration, loop, playOnAwake, rate, lifetime, speed, size,
                                      color, alpha, maxParticles))

void ParticleSystem::onEnable() {
    if (auto* s = runtime::ParticleSystems::current()) s->add(this);
    // The ring is made here, as the scene loads, so the first play in the middle of a game
    // (a spark, a muzzle flash) allocates nothing; play() still grows it if the cap was
    // raised since.
    if (count_ == 0 && static_cast<int>(births_.size()) < std::max(0, maxParticles)) {
        births_.assign(static_cast<std::size_t>(std::max(0, maxParticles)), 0.0);
        head_ = 0;
    }
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    // Switched off with its object: nothing stays on screen.
    stop();
    clear();
    if (auto* s = runtime::ParticleSystems::current()) s->remove(this);
}

void ParticleSystem::play() {
    if (playing_ && emitting_) return;
    const int cap = std::max(0, maxParticles);
    if (static_cast<int>(births_.size()) < cap) {
        // Keep the live particles, in order, in the larger ring.
        std::vector<double> grown(static_cast<std::size_t>(cap));
        for (int i = 0; i < count_; ++i)
            grown[static_cast<std::size_t>(i)] =
                births_[static_cast<std::size_t>((head_ + i) % static_cast<int>(births_.size()))];
        births_.swap(grown);
        head_ = 0;
    }
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    pending_ = 0;
}

void ParticleSystem::stop() {
    playing_ = emitting_ = false;
    pending_ = 0;
}

void ParticleSystem::clear() {
    head_ = 0;
    count_ = 0;
}

void ParticleSystem::emit(int n) {
    const int cap = std::min(std::max(0, maxParticles), static_cast<int>(births_.size()));
    for (int i = 0; i < n && count_ < cap; ++i) {
        births_[static_cast<std::size_t>((head_ + count_) % static_cast<int>(births_.size()))] =
            now_;
        ++count_;
    }
}

void ParticleSystem::simulate(float dt) {
    now_ += dt;
    if (emitting_) {
        double emitFor = dt;
        cycleTime_ += dt;
        if (!loop && cycleTime_ >= duration) {
            emitFor -= cycleTime_ - std::max(0.0f, duration);
            emitting_ = false;
        } else if (loop && duration > 0) {
            cycleTime_ = std::fmod(cycleTime_, static_cast<double>(duration));
        }
        pending_ += std::max(0.0, emitFor) * std::max(0.0f, rate);
        const int n = static_cast<int>(std::floor(pending_));
        pending_ -= n;
        emit(n);
    }
    // Every particle lives the same time, so the oldest die first.
    while (count_ > 0 && births_[static_cast<std::size_t>(head_)] + lifetime <= now_) {
        head_ = (head_ + 1) % static_cast<int>(births_.size());
        --count_;
    }
    // A finished cycle plays on until its last particle is gone.
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

}  // namespace platform
