// The wrench's blow on a robot, the wrench holder (its trigger and putting the wrench back)
// and a robot's attack zone.
#include <string>
#include <vector>

#include "WeaponRig.h"
#include "game/enemies/robotController.h"
#include "game/weapons/weaponTrigger.h"
#include "game/weapons/wrenchSc.h"
#include "platform/Particles.h"
#include "platform/Physics.h"

using namespace weapontest;

namespace {

// Throws the wrench at a robot in simulated physics and checks the damage, the sparks and the log
// line that the blow writes. The other tests mostly call the trigger methods directly, to check
// the handover from the wrench holder, the wrench's return to its place and the robot zone's
// delayed kill. They share WeaponRig's player and its Life object, whose `dead` flag is both an
// input, for a dead player's blow, and the result of the robot zone. In the timed tests checks
// just before and just after the expected moment pin down the delay.
struct WrenchRig : WeaponRig {
    GameObject* robotObject = nullptr;
    game::robotController* robot = nullptr;
    game::wrenchSc* blow = nullptr;
    platform::ParticleSystem* sparks = nullptr;

    WrenchRig() {
        // The wrench is out.
        manager.owns = true;
        // The cycle hides the wrench object at any other index, and a hidden wrench could not hit
        // anything.
        swap->weaponIndex = 1;
        robotObject = tw.object("Robot1");
        robotObject->setTag("Robot");
        robotObject->transform().setPosition({0, 1, 1.5f});
        tw.add<platform::BoxCollider>(robotObject)->size = {1, 2, 1};
        robot = tw.add<game::robotController>(robotObject);
        // The swinging head of the wrench, thrown at the robot.
        wrench->transform().setParent(nullptr);
        // The wrench's front is at z = 0.05 and the robot's near face at z = 1, which leaves 0.95
        // m to cover.
        wrench->transform().setPosition({0, 1, 0});
        tw.add<platform::BoxCollider>(wrench)->size = {0.1f, 0.3f, 0.1f};
        auto* body = tw.add<platform::RigidBody>(wrench);
        body->useGravity = false;
        blow = tw.add<game::wrenchSc>(wrench);
        sparks = tw.add<platform::ParticleSystem>(tw.object("Sparks", wrench));
        sparks->stop();
        blow->sparkle = sparks;
    }
    void swing() {
        wrench->getComponent<platform::RigidBody>()->setVelocity({0, 0, 5});
        // The log line with the robot's name marks the contact, because it is written even when
        // the blow does no damage. At 5 m/s the hit comes after about 0.19 s or 12 frames. If it
        // never comes, the loop just ends after 30, so the tests check the log themselves.
        for (int i = 0; i < 30 && !tw.logged("Robot1"); ++i) frame();
    }
};

TEST(Wrench, AHitTakesTenAndSparksForAFewTenthsOfASecond) {
    WrenchRig r;
    r.swing();
    ASSERT_TRUE(r.tw.logged("Robot1"));
    EXPECT_FLOAT_EQ(r.robot->blood, 90);
    EXPECT_TRUE(r.sparks->isPlaying());
    // Sparks still on at 0.25 s and off at 0.35 s place their end at about 0.3 s after the hit.
    r.tw.seconds(0.25f);
    EXPECT_TRUE(r.sparks->isPlaying());
    r.tw.seconds(0.1f);
    EXPECT_FALSE(r.sparks->isPlaying());
}

TEST(Wrench, ADeadPlayersBlowOnlyWritesTheLogLine) {
    WrenchRig r;
    r.life->dead = true;
    r.swing();
    EXPECT_TRUE(r.tw.logged("Robot1"));
    EXPECT_FLOAT_EQ(r.robot->blood, 100);
    EXPECT_FALSE(r.sparks->isPlaying());
}

TEST(Wrench, SomethingElseIsOnlyLogged) {
    WrenchRig r;
    // The robotController stays on the object, so the unchanged blood shows that the tag decides
    // whether a blow counts.
    r.robotObject->setTag("Untagged");
    r.swing();
    EXPECT_TRUE(r.tw.logged("Robot1"));
    EXPECT_FLOAT_EQ(r.robot->blood, 100);
    EXPECT_FALSE(r.sparks->isPlaying());
}

TEST(WrenchHolder, ReachingItHandsOverTheWrench) {
    WeaponRig r;
    GameObject* fake = r.tw.object("HolderWrench");
    GameObject* real = r.tw.object("BackWrench");
    r.wrenchSw->realWrench = real;
    r.wrenchSw->fakeWrench = fake;
    GameObject* zone = r.tw.object("WrenchZone");
    auto* box = r.tw.add<platform::BoxCollider>(zone);
    box->isTrigger = true;
    auto* trigger = r.tw.add<game::WrenchTrigger>(zone);
    r.frame();
    // Something else than the player changes nothing.
    GameObject* crate = r.tw.object("Crate");
    auto* crateBox = r.tw.add<platform::BoxCollider>(crate);
    // The trigger is called directly instead of moving a body into the zone. The frame after it
    // lets the switch update which wrench is shown.
    trigger->onTriggerEnter(*crateBox);
    r.frame();
    EXPECT_TRUE(fake->activeSelf());
    EXPECT_FALSE(real->activeSelf());
    auto* playerBox = r.tw.add<platform::BoxCollider>(r.player);
    trigger->onTriggerEnter(*playerBox);
    r.frame();
    EXPECT_FALSE(fake->activeSelf());
    EXPECT_TRUE(real->activeSelf());
}

TEST(WrenchHolder, PutsTheWrenchBackAtItsHolder) {
    WeaponRig r;
    GameObject* holder = r.tw.object("Holder");
    holder->transform().setPosition({1, 2, 3});
    holder->transform().setEulerAngles({0, 90, 0});
    // A child with no offset of its own, so its proper place in the world is the holder's pose:
    // position {1, 2, 3}, turned 90 degrees about y.
    GameObject* w = r.tw.object("HolderWrench", holder);
    auto* mesh = r.tw.add<platform::MeshCollider>(w);
    mesh->convex = true;
    auto* body = r.tw.add<platform::RigidBody>(w);
    r.tw.add<game::WrenchRestorPos>(w);
    ASSERT_TRUE(game::WrenchRestorPos::inst);
    // Knocked off and lying somewhere, its collider off.
    body->isKinematic = false;
    mesh->setEnabled(false);
    w->transform().setPosition({5, 0, 9});
    w->transform().setEulerAngles({30, 0, 10});
    // No frame runs between the knock and this call, so gravity has no time to act and the
    // restored pose can be compared directly.
    game::WrenchRestorPos::inst->resotrePosition();
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(mesh->enabled());
    EXPECT_NEAR((w->transform().position() - Vec3{1, 2, 3}).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(w->transform().eulerAngles().y, 90, 1e-2f);
    EXPECT_NEAR(w->transform().eulerAngles().x, 0, 1e-2f);
}

TEST(RobotZone, KillsAPlayerStillCloseThreeSecondsAfterEntering) {
    struct Case {
        const char* name;
        float distance;
        float leaveAt;     // seconds after entering; < 0: stays
        bool otherLeaves;  // another collider leaves instead
        bool deadAt2_9, deadAt3_1;
    };
    // The limit is strict: 2.99 kills and 3.0 does not. The crate row shows that any collider
    // leaving the zone calls off the kill, even though the player never left.
    for (const Case c : {Case{"stays close", 2.0f, -1, false, false, true},
                         Case{"stays at 2.99", 2.99f, -1, false, false, true},
                         Case{"stays at 3", 3.0f, -1, false, false, false},
                         Case{"leaves at 1 s", 2.0f, 1.0f, false, false, false},
                         Case{"a crate leaves at 1 s", 2.0f, 1.0f, true, false, false}}) {
        WeaponRig r;
        GameObject* robotObject = r.tw.object("Robot");
        auto* robot = r.tw.add<game::robotController>(robotObject);
        // The distance is written straight into the controller that the zone is given, so the
        // player object need not be placed at that range.
        robot->dist_bet_player = c.distance;
        GameObject* zoneObject = r.tw.object("AttackZone");
        auto* zoneBox = r.tw.add<platform::BoxCollider>(zoneObject);
        zoneBox->isTrigger = true;
        auto* zone = r.tw.add<game::weaponTrigger>(zoneObject);
        zone->controller = robot;
        auto* playerBox = r.tw.add<platform::BoxCollider>(r.player);
        auto* crateBox = r.tw.add<platform::BoxCollider>(r.tw.object("Crate"));
        r.frame();
        zone->onTriggerEnter(*playerBox);
        EXPECT_TRUE(zone->playerisIn) << c.name;
        float t = 0;
        bool left = false;
        // Counts simulated time in steps of 1/60 s up to 2.9 s. `left` makes sure the exit is sent
        // only once, in the first frame at or after leaveAt.
        while (t < 2.9f) {
            if (!left && c.leaveAt >= 0 && t >= c.leaveAt) {
                zone->onTriggerExit(c.otherLeaves ? *crateBox : *playerBox);
                left = true;
            }
            r.frame();
            t += 1.0f / 60.0f;
        }
        EXPECT_EQ(r.life->dead, c.deadAt2_9) << c.name;
        // Moves on to about 3.1 s, just past the 3 s delay.
        r.tw.seconds(0.2f);
        EXPECT_EQ(r.life->dead, c.deadAt3_1) << c.name;
        // The zone keeps its flag only where the player was killed. A player at distance 3
        // survives and the flag is cleared, although nobody left.
        EXPECT_EQ(zone->playerisIn, c.deadAt3_1) << c.name;
    }
}

TEST(RobotZone, OnlyThePlayerArmsIt) {
    WeaponRig r;
    auto* robot = r.tw.add<game::robotController>(r.tw.object("Robot"));
    GameObject* zoneObject = r.tw.object("AttackZone");
    auto* zone = r.tw.add<game::weaponTrigger>(zoneObject);
    zone->controller = robot;
    auto* crateBox = r.tw.add<platform::BoxCollider>(r.tw.object("Crate"));
    zone->onTriggerEnter(*crateBox);
    EXPECT_FALSE(zone->playerisIn);
    // Asks for the delayed check by its method name: a crate must not even start the countdown,
    // which the flag alone would not show.
    EXPECT_FALSE(zone->isCallPending("isPlayerStillIn"));
}

}  // namespace
