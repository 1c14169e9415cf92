// Particle systems headless: play, stop and clear, and the particle count they simulate.
#include <gtest/gtest.h>

#include "platform/Particles.h"
#include "support/TestWorld.h"

using platform::ParticleSystem;
using testing_support::TestWorld;

namespace {
// 0.1 s frames: whole numbers of particles per frame at rate 10. Lifetimes sit between
// frame times so no particle dies exactly on a frame boundary.
constexpr float kDt = 0.1f;
constexpr float kLife = 1.05f;
}  // namespace

TEST(Particles, CountFollowsRateLifetimeAndCap) {
    struct Case {
        const char* name;
        bool loop;
        float duration;
        int maxParticles;
        float seconds;
        int count;
        bool playing;
    };
    // One particle is born per frame. With a life of 1.05 s those aged 0 to 1.0 s are alive, which
    // makes 11 and not 10. A single 0.5 s cycle gives five, born at 0.1 to 0.5 s: at 1.2 s the
    // first, due at 1.15, is gone and 4 are left; at 1.6 s the last, due at 1.55, is gone too.
    const Case cases[] = {
        {"looping reaches rate x lifetime", true, 5, 1000, 3.0f, 11, true},
        {"looping across cycles", true, 0.5f, 1000, 3.0f, 11, true},
        {"capped", true, 5, 4, 3.0f, 4, true},
        {"one cycle, particles still alive", false, 0.5f, 1000, 1.2f, 4, true},
        {"one cycle, all gone", false, 0.5f, 1000, 1.6f, 0, false},
    };
    for (const Case& c : cases) {
        TestWorld w;
        auto* p = w.add<ParticleSystem>(w.object("fx"));
        p->playOnAwake = false;
        p->rate = 10;
        p->lifetime = kLife;
        p->loop = c.loop;
        p->duration = c.duration;
        p->maxParticles = c.maxParticles;
        p->play();
        w.seconds(c.seconds, kDt);
        EXPECT_EQ(p->particleCount(), c.count) << c.name;
        // After a single cycle isPlaying() stays true while particles are alive, and turns false
        // with the last one.
        EXPECT_EQ(p->isPlaying(), c.playing) << c.name;
    }
}

TEST(Particles, StopLetsParticlesRunOutClearRemovesThem) {
    TestWorld w;
    auto* p = w.add<ParticleSystem>(w.object("smoke"));
    EXPECT_TRUE(p->isPlaying()) << "plays on awake";
    p->rate = 10;
    p->lifetime = kLife;
    w.seconds(0.5f, kDt);
    EXPECT_EQ(p->particleCount(), 5);
    // Unlike a cycle that runs out, stop() ends isPlaying() at once, with five particles still
    // alive.
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isEmitting());
    w.seconds(0.3f, kDt);
    EXPECT_EQ(p->particleCount(), 5) << "no new ones, none old enough to die";
    w.seconds(0.4f, kDt);
    EXPECT_EQ(p->particleCount(), 4) << "the one born at 0.1 s died at 1.15 s";
    // Now 1.6 s in all: the last one, born at 0.5 s, was due at 1.55 s.
    w.seconds(0.4f, kDt);
    EXPECT_EQ(p->particleCount(), 0);
    p->play();
    w.seconds(0.3f, kDt);
    EXPECT_EQ(p->particleCount(), 3);
    p->clear();
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isPlaying()) << "clearing does not stop emission";
    // Deactivating the object stops and clears; activating plays on awake again.
    w.world().setActive(p->gameObject(), false);
    EXPECT_FALSE(p->isPlaying());
    w.world().setActive(p->gameObject(), true);
    EXPECT_TRUE(p->isPlaying());
}

TEST(Particles, TimeScaleZeroFreezesThem) {
    TestWorld w;
    auto* p = w.add<ParticleSystem>(w.object("rain"));
    p->rate = 10;
    w.seconds(0.5f, kDt);
    const int n = p->particleCount();
    // The frames keep their 0.1 s steps, but scaled time stands still: the second that follows
    // would otherwise bring ten births.
    w.world().clock().timeScale = 0;
    w.seconds(1.0f, kDt);
    EXPECT_EQ(p->particleCount(), n);
}
