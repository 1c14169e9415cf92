// The cow in its field: a trigger that sets it charging, the cow on the navigation mesh
// behind it, and the electric pond with its gate. The player starts at z = 0 facing the cow.
#include <gtest/gtest.h>

#include <memory>

#include "HazardFixture.h"
#include "game/enemies/CowLife.h"
#include "game/enemies/CowTrigger.h"
#include "game/enemies/electricPond.h"
#include "platform/Navigation.h"
#include "support/FakeAnimator.h"

using namespace hazardtest;
using platform::Quat;

namespace {

// Clips outlive the world, as loaded assets do in a run.
struct CowClips {
    std::unique_ptr<platform::AudioClip> clips[5] = {
        lifetest::silentClip("cscream"), lifetest::silentClip("drum2"), lifetest::silentClip("sus"),
        lifetest::silentClip("electro"), lifetest::silentClip("moo")};
};

struct CowRig : CowClips, HazardRig {
    GameObject* cow = nullptr;
    game::CowLife* cowLife = nullptr;
    testing_support::FakeAnimator* cowAnim = nullptr;
    platform::NavigationAgent* agent = nullptr;
    platform::ParticleSystem* spark = nullptr;
    platform::ParticleSystem* playerSpark = nullptr;
    game::CowTrigger* trigger = nullptr;
    GameObject* pondObj = nullptr;
    game::electricPond* pond = nullptr;
    GameObject* gate = nullptr;
    Vec3 gateStart{1.5f, 1.0f, 8.0f};

    // The trigger at z = 2, the cow at `cowZ` facing the player, the pond across the lane at
    // `pondZ`.
    CowRig(float cowZ, float pondZ) : HazardRig(false) {
        auto* sounds = r.player->getComponent<game::AudioManager>();
        for (int i = 0; i < 4; ++i) {
            game::Sound snd;
            snd.name = clips[i]->name;
            snd.clip.ptr = clips[i].get();
            snd.loop = snd.name == "drum2";
            sounds->sounds.push_back(snd);
        }
        playerSpark = r.tw.add<platform::ParticleSystem>(r.tw.object("sparkle", r.player));
        playerSpark->playOnAwake = false;
        r.life->sparkle = playerSpark;

        GameObject* floor = r.tw.object("NavFloor");
        auto* walk = r.tw.add<platform::NavWalkable>(floor);
        walk->center = {0, -0.5f, 0};
        walk->size = {4, 1, 40};

        cow = r.tw.object("Cow");
        cow->setActive(false);
        cow->setTag("cow");
        cow->setLayer(kHazardLayer);
        cow->transform().setPosition({0, 0, cowZ});
        cow->transform().setRotation(Quat::euler(0, 180, 0));
        agent = r.tw.add<platform::NavigationAgent>(cow);
        agent->acceleration = 40;
        auto* butt = r.tw.add<platform::BoxCollider>(cow);
        butt->isTrigger = true;
        butt->size = {1.2f, 1.6f, 2.2f};
        butt->center = {0, 0.8f, 0};
        auto* mover = r.tw.add<platform::CharacterMover>(cow);
        mover->height = 1.4f;
        mover->radius = 0.4f;
        mover->center = {0, 0.8f, 0};
        cowAnim = r.tw.add<testing_support::FakeAnimator>(cow);
        spark = r.tw.add<platform::ParticleSystem>(r.tw.object("CowSpark", cow));
        spark->playOnAwake = false;
        auto* running = r.tw.add<platform::AudioSource>(cow);
        running->clip.ptr = clips[4].get();
        running->loop = true;
        cowLife = r.tw.add<game::CowLife>(cow);
        cowLife->force = 30;
        cowLife->spark = spark;
        cowLife->runningSource = running;

        trigger = r.tw.add<game::CowTrigger>(zone("CowTrigger", 2.0f));

        gate = r.tw.object("Gate");
        gate->transform().setPosition(gateStart);
        pondObj = zone("Pond", pondZ);
        pond = r.tw.add<game::electricPond>(pondObj);
        pond->gate = gate;
        respawnPoint = r.tw.object("RespawnPoint");
        respawnPoint->transform().setPosition({0, 0, -3});
        respawn = r.tw.add<game::Respawn>(pondObj);
        respawn->respawnPoint = &respawnPoint->transform();
    }

    void start() {
        platform::Navigation::rebuild();
        cow->setActive(true);
        HazardRig::start();
    }
    // Walks until the trigger has started the charge.
    void startCharge() {
        r.key(Key::D, true);
        for (int i = 0; i < 180 && !trigger->startCow; ++i) r.steps(1);
        r.key(Key::D, false);
        r.steps(1);
        ASSERT_TRUE(trigger->startCow);
    }
    // Runs frames until `done` or `seconds` have passed.
    template <class F>
    void runUntil(F done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += kStep) r.steps(1);
    }
    float cowZ() const { return cow->transform().position().z; }
    void knockGateOver() {
        gate->transform().setPosition(gateStart + Vec3(0, -0.5f, 1.0f));
        gate->transform().setRotation(Quat::euler(90, 0, 0));
    }
    void expectGateInStartPose() const {
        EXPECT_LT((gate->transform().position() - gateStart).magnitude(), 1e-4f);
        EXPECT_LT(std::abs(gate->transform().eulerAngles().x), 1e-3f);
    }
};

TEST(Cow, ChargesButtsThePlayerOnceAndIsBackAtItsStartAfterTheRespawn) {
    CowRig h(16.0f, 30.0f);  // the pond is far out of the way
    h.start();
    EXPECT_EQ(game::CowLife::inst.get(), h.cowLife);
    EXPECT_EQ(h.cowLife->originalPos, Vec3(0, 0, 16));
    h.r.secondsOf(1.0f);
    EXPECT_NEAR(h.cowZ(), 16.0f, 0.05f) << "waits for the trigger";

    h.startCharge();
    EXPECT_TRUE(h.cowAnim->getBool(platform::Animator::hash("run")));
    h.runUntil([&] { return h.life().dead; }, 4.0f);
    ASSERT_TRUE(h.life().dead) << "the cow never reached the player";
    // The butt: along the cow's facing (towards -z), `force` strong.
    auto* rb = h.r.player->getComponent<platform::RigidBody>();
    EXPECT_NEAR(rb->requests().impulse.z, -30.0f, 1e-3f);
    EXPECT_TRUE(h.cowAnim->getBool(platform::Animator::hash("attack")));
    EXPECT_FALSE(h.trigger->startCow);
    EXPECT_TRUE(h.cowLife->isCallPending("cowRespawn"));
    EXPECT_TRUE(h.pond->isCallPending("getRespawn"));
    h.knockGateOver();

    h.r.secondsOf(1.0f);
    // The trigger's stings came while it charged; the hit box and the mover touching the
    // cow make one death, one scream.
    EXPECT_EQ(h.r.plays("cscream"), 1);
    EXPECT_EQ(h.r.plays("sus"), 1);
    EXPECT_EQ(h.r.plays("drum2"), 1);
    EXPECT_FALSE(h.r.soundPlaying("drum2"));

    h.r.secondsOf(2.0f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.05f);
    EXPECT_EQ(h.logCount("cow respawned"), 1);
    EXPECT_LT((h.cow->transform().position() - Vec3(0, 0, 16)).magnitude(), 0.05f);
    EXPECT_FALSE(h.cowAnim->getBool(platform::Animator::hash("run")));
    EXPECT_FALSE(h.cowAnim->getBool(platform::Animator::hash("attack")));
    h.expectGateInStartPose();

    // It waits at its start, and the trigger crossed again sets it charging again.
    h.r.secondsOf(3.5f);
    EXPECT_NEAR(h.cowZ(), 16.0f, 0.05f);
    h.startCharge();
    h.runUntil([&] { return h.life().dead; }, 4.0f);
    EXPECT_TRUE(h.life().dead);
}

TEST(Cow, PlayerInThePondStopsTheChargeAndBothAreResetOnce) {
    CowRig h(19.0f, 4.0f);
    h.start();
    h.startCharge();
    h.r.key(Key::D, true);
    h.runUntil([&] { return h.life().dead; }, 3.0f);
    h.r.key(Key::D, false);
    ASSERT_TRUE(h.life().dead);
    EXPECT_EQ(h.logCount("player electrifyed"), 1);
    EXPECT_EQ(h.r.plays("electro"), 1);
    EXPECT_TRUE(h.playerSpark->isPlaying());
    h.r.steps(2);
    // The cow saw it at once: the charge is over and the flag consumed.
    EXPECT_FALSE(h.trigger->startCow);
    EXPECT_FALSE(h.pond->playergotelecfyed);
    EXPECT_FALSE(h.cowAnim->getBool(platform::Animator::hash("run")));
    EXPECT_TRUE(h.cowLife->isCallPending("cowRespawn"));
    const float stoppedAt = h.cowZ();
    h.knockGateOver();

    h.r.secondsOf(1.1f);
    EXPECT_FALSE(h.playerSpark->isPlaying()) << "sparks for a second";
    EXPECT_LT(stoppedAt - h.cowZ(), 1.5f) << "the cow braked where it was";

    h.r.secondsOf(2.0f);
    EXPECT_FALSE(h.life().dead);
    // "getRespawn" came twice (the pond's own and the cow's); the second one is refused.
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_EQ(h.logCount("cow respawned"), 1);
    EXPECT_NEAR(h.cowZ(), 19.0f, 0.05f);
    h.expectGateInStartPose();
    EXPECT_EQ(h.logCount("player electrifyed"), 1);
}

TEST(Cow, DiesInThePondForGoodAndLeavesThePlayersDrumsAlone) {
    CowRig h(12.0f, 7.0f);
    h.start();
    h.startCharge();
    h.runUntil([&] { return h.cowLife->isdead; }, 3.0f);
    ASSERT_TRUE(h.cowLife->isdead);
    EXPECT_FALSE(h.life().dead);
    EXPECT_TRUE(h.spark->isPlaying());
    EXPECT_EQ(h.r.plays("electro"), 1);
    EXPECT_EQ(h.r.plays("cscream"), 1);
    h.r.steps(1);
    EXPECT_TRUE(h.cowAnim->getBool(platform::Animator::hash("dead")));
    EXPECT_FALSE(h.cowLife->boxCollider->enabled());
    EXPECT_FALSE(h.cowLife->charController->enabled());
    EXPECT_FALSE(h.cowLife->runningSource->isPlaying());
    const float diedAt = h.cowZ();

    h.r.secondsOf(2.1f);
    EXPECT_FALSE(h.spark->isPlaying()) << "sparks for two seconds";
    // The trigger's drums were due after the cow had died: they never started.
    EXPECT_EQ(h.r.plays("drum2"), 0);
    // Later levels play the drums on the same registry: the dead cow must not keep
    // stopping them.
    h.r.player->getComponent<game::AudioManager>()->Play("drum2");
    h.r.secondsOf(0.5f);
    EXPECT_TRUE(h.r.soundPlaying("drum2"));

    // The trigger stays started and the player walks right up to it: it never charges again.
    EXPECT_TRUE(h.trigger->startCow);
    h.r.key(Key::D, true);
    h.r.secondsOf(1.0f);
    h.r.key(Key::D, false);
    h.r.secondsOf(1.0f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_LT(std::abs(h.cowZ() - diedAt), 1.0f);
    EXPECT_EQ(h.logCount("cow respawned"), 0);
}

// Only "body", the box collider and the mover are optional; the others are reported and the
// cow still does its work without them.
TEST(Cow, MissingSparkAndRunningSoundAreReportedNotFollowed) {
    CowRig h(12.0f, 7.0f);
    h.cowLife->spark = nullptr;
    h.cowLife->runningSource = nullptr;
    h.start();
    EXPECT_EQ(h.logCount("CowLife: no spark or running sound set"), 1);
    h.startCharge();
    h.runUntil([&] { return h.cowLife->isdead; }, 3.0f);
    EXPECT_TRUE(h.cowLife->isdead);
    h.r.secondsOf(2.5f);
}

}  // namespace
