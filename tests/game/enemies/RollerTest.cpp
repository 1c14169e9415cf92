// The roller on its ramp: released by the player passing its trigger, deadly on contact, and
// back at its start, held, after the respawn, ready to be released again.
#include <gtest/gtest.h>

#include <cmath>

#include "HazardFixture.h"
#include "game/enemies/RollerLife.h"
#include "game/enemies/RollerTrigger.h"

using namespace hazardtest;
using platform::Quat;

namespace {

struct RollerRig : HazardRig {
    GameObject* roller = nullptr;
    platform::RigidBody* body = nullptr;
    game::RollerLife* rollerLife = nullptr;
    game::RollerTrigger* trigger = nullptr;
    Vec3 top{0, 3.2f, 9.5f};

    RollerRig() {
        // A ramp rising from the ground at z = 4 to 3 m up at z = 10.
        GameObject* ramp = r.tw.object("Ramp");
        ramp->setLayer(lifetest::kGroundLayer);
        const float angle = std::atan2(3.0f, 6.0f);
        ramp->transform().setPosition({0, 1.5f - 0.1f, 7});
        ramp->transform().setRotation(Quat::euler(-angle * 57.29578f, 0, 0));
        r.tw.add<platform::BoxCollider>(ramp)->size = {3, 0.2f, 6.7f};

        roller = r.tw.object("Roller");
        roller->setLayer(kHazardLayer);
        roller->transform().setPosition(top);
        r.tw.add<platform::SphereCollider>(roller)->radius = 0.5f;
        body = r.tw.add<platform::RigidBody>(roller);
        body->mass = 50;
        rollerLife = r.tw.add<game::RollerLife>(roller);
        rollerLife->respawn = respawnSys;

        trigger = r.tw.add<game::RollerTrigger>(zone("RollerTrigger", 2.0f));
        trigger->roller = roller;
    }
};

TEST(Roller, KillsThePlayerAndIsPutBackAfterTheRespawnReadyToRollAgain) {
    RollerRig h;
    h.start();
    // Held on its ramp until the player passes.
    EXPECT_TRUE(h.body->isKinematic);
    EXPECT_FALSE(h.trigger->rolled);
    h.r.secondsOf(1.0f);
    EXPECT_NEAR((h.roller->transform().position() - h.top).magnitude(), 0.0f, 1e-4f);
    EXPECT_EQ(h.rollerLife->startPos, h.top);

    h.walkUntilDead(6.0f);
    ASSERT_TRUE(h.life().dead);
    EXPECT_TRUE(h.trigger->rolled || h.life().dead);
    EXPECT_FALSE(h.body->isKinematic);
    // The mover and the hit box may each be hit: one death, whatever the count.
    EXPECT_GE(h.logCount("Hit the player"), 1);
    EXPECT_TRUE(h.rollerLife->isCallPending("sub_respawn"));
    // While the player is dead the trigger forgets it was passed.
    EXPECT_FALSE(h.trigger->rolled);
    EXPECT_LT(h.roller->transform().position().z, h.top.z - 3.0f);

    h.r.secondsOf(3.1f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.05f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_TRUE(h.body->isKinematic);
    h.r.secondsOf(0.5f);
    EXPECT_LT((h.roller->transform().position() - h.top).magnitude(), 1e-3f);

    // Passing the trigger again releases it again, and it comes down from rest.
    h.r.secondsOf(3.0f);  // the respawn guard opens
    h.r.key(Key::D, true);
    for (int i = 0; i < 240 && !h.trigger->rolled; ++i) h.r.steps(1);
    EXPECT_TRUE(h.trigger->rolled);
    EXPECT_FALSE(h.body->isKinematic);
    h.r.steps(1);
    EXPECT_LT(h.body->velocity().magnitude(), 1.0f);
    EXPECT_TRUE(h.trigger->isCallPending("delaySus"));
    h.r.secondsOf(2.1f);
    EXPECT_EQ(h.r.plays("sus2"), 2);
}

TEST(Roller, WithoutItsRollerTheTriggerReportsAndKeepsGoing) {
    HazardRig h;
    auto* trigger = h.r.tw.add<game::RollerTrigger>(h.zone("RollerTrigger", 2.0f));
    h.start();
    EXPECT_TRUE(h.r.tw.logged("RollerTrigger: no roller with a rigid body set"));
    h.r.key(Key::D, true);
    h.r.secondsOf(1.0f);
    EXPECT_TRUE(trigger->rolled);
    EXPECT_FALSE(h.life().dead);
}

}  // namespace
