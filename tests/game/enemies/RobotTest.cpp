// The robots of a fight: the chase and its speeds, the attack pause, hits that kill, the
// spawner over a fight and its guard, the drill's reach and the fight reset after a drill
// kill, the glow on hits, and the ragdoll at death.
#include <gtest/gtest.h>

#include <cmath>

#include "RobotFixture.h"
#include "game/enemies/playerDrillDamage.h"
#include "game/enemies/robotBarFollow.h"
#include "platform/Engine.h"
#include "platform/UI.h"

using namespace robottest;

namespace {

// Runs each scenario in a fresh RobotRig: start it, bring a robot into the wanted state by writing
// its public fields or by holding the D key, step the world, and read the fields back. A step is
// 1/60 s, so step counts double as times. Components notice a written field in a later update,
// which is why steps stand between a change and the check of its effect. Deaths are followed from
// the controller to the spawner, the kill counter, the entrance and the player's life.
TEST(Robots, DormantUntilThePlayerEntersThenHuntsOnTheMesh) {
    RobotRig h;
    h.start();
    game::robotController* c = h.first();
    EXPECT_FALSE(c->startRobot);
    EXPECT_EQ(c->Player.get(), h.r.player);
    const Vec3 before = c->transform().position();
    h.r.secondsOf(0.5f);
    EXPECT_LT((c->transform().position() - before).magnitude(), 1e-4f) << "a dormant robot stays";

    h.r.key(Key::D, true);
    for (int i = 0; i < 240 && !c->startRobot; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    ASSERT_TRUE(c->startRobot);
    h.r.secondsOf(0.3f);
    EXPECT_LT(c->transform().position().z, before.z - 0.5f) << "it comes down the lane";
    EXPECT_NEAR(c->dist_bet_player,
                (c->transform().position() - h.r.player->transform().position()).magnitude(), 0.5f);
}

// The camera is turned before the start, so the robot is off screen from its first frame. Setting
// startRobot directly leaves the entrance and the player's walk out of it.
TEST(Robots, WalksAtTenOnScreenAndFifteenOffScreen) {
    struct Case {
        const char* what;
        bool away;
        float speed;
    };
    for (const Case& k : {Case{"seen by the camera", false, 10}, Case{"off screen", true, 15}}) {
        RobotRig h;
        if (k.away) h.lookAway();
        h.start();
        h.first()->startRobot = true;
        h.r.steps(2);
        EXPECT_FLOAT_EQ(h.first()->agent->speed, k.speed) << k.what;
    }
}

TEST(Robots, SwingsForThreeSecondsWithTheAgentOffThenChasesAgain) {
    RobotRig h;
    h.start();
    game::robotController* c = h.first();
    // Just inside the attack distance and out of the drill's reach.
    c->dist_threshold = 3.0f;
    // 2.6 m lies between the drill's reach of 2 and the threshold of 3, so the robot attacks while
    // the player survives, as the last check confirms.
    c->gameObject().transform().setPosition(h.r.player->transform().position() + Vec3(0, 0, 2.6f));
    c->startRobot = true;
    h.r.steps(1);
    ASSERT_TRUE(c->isStopped);
    const float began = platform::Time::time();
    EXPECT_FALSE(c->agent->enabled());
    EXPECT_TRUE(c->finalBotWeapon->getBool("attack"));
    // The player steps back out of reach while it swings: it stays put.
    const Vec3 at = c->transform().position();
    // Stays -1 if the swing never ends, which makes the duration check fail. The loop allows 400
    // steps, about 6.7 s, more than twice the expected time.
    float ended = -1;
    for (int i = 0; i < 400 && ended < 0; ++i) {
        h.r.steps(1);
        if (!c->isStopped) ended = platform::Time::time();
        if (c->isStopped) {
            EXPECT_LT((c->transform().position() - at).magnitude(), 1e-4f);
        }
    }
    // One and a half frames of slack, 0.025 s, since the end can only be noticed on a whole step.
    EXPECT_NEAR(ended - began, 3.0f, 1.5f / 60.0f);
    EXPECT_TRUE(c->agent->enabled());
    EXPECT_FALSE(c->finalBotWeapon->getBool("attack"));
    EXPECT_FALSE(h.life().dead);
}

TEST(Robots, TenHitsKillWithOneExplosionAndTheNextRobotHuntsAtOnce) {
    RobotRig h;
    h.start();
    game::robotController* c = h.first();
    c->startRobot = true;
    h.r.secondsOf(0.5f);  // on its way down the lane
    // Takes 90 blood, one hit short of a kill, to show that the limit lies at the tenth hit.
    RobotRig::strike(*c, 9);
    h.r.steps(2);
    EXPECT_FALSE(c->isDead) << "nine hits leave it standing";
    RobotRig::strike(*c, 1);
    h.r.steps(1);
    EXPECT_TRUE(c->isDead);
    EXPECT_FALSE(c->startRobot);
    EXPECT_EQ(h.r.plays("explosion"), 1);
    EXPECT_TRUE(c->explo->isPlaying());
    // The explosion hangs from the root, which is still at z = 12, while the body has been moving
    // for half a second. The two agree only if the effect was moved at the death.
    EXPECT_LT(std::abs(c->explo->transform().position().z - c->transform().position().z), 0.01f)
        << "it goes off where the robot fell, not at the spawn point";
    EXPECT_FALSE(c->agent->enabled());
    EXPECT_FALSE(c->getComponent<platform::RigidBody>()->isKinematic);
    EXPECT_FALSE(c->finalBotWeapon->enabled());
    EXPECT_TRUE(c->rbd->isDead);
    EXPECT_EQ(h.kills(), 1);

    game::robotController* next = h.newest();
    ASSERT_NE(next, c);
    EXPECT_LT((next->transform().position() - h.spawnAt).magnitude(), 0.5f);
    // The entrance must point at the body of the new robot, or a later pass would address the dead
    // one.
    EXPECT_EQ(h.entrance->robot.get(), &next->gameObject());
    h.r.secondsOf(0.2f);
    EXPECT_FALSE(c->gameObject().activeSelf()) << "hidden 0.1 s after its death";
    EXPECT_TRUE(next->startRobot) << "the next one hunts without a trigger";
    EXPECT_LT(next->transform().position().z, h.spawnAt.z - 0.3f);
    EXPECT_EQ(h.r.plays("explosion"), 1) << "the dead robot does not explode again";
}

TEST(Robots, AFightIsThreeKillsAndTheThirdSpawnsNothing) {
    RobotRig h;
    h.start();
    h.first()->startRobot = true;
    struct Step {
        int killsAfter;
        int liveAfter;
    };
    // The third kill spawns nothing and is not counted either, so the counter reads 1, 2, 2 while
    // the live robots go 1, 1, 0.
    const Step steps[] = {{1, 1}, {2, 1}, {2, 0}};
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        auto live = h.liveRobots();
        ASSERT_EQ(live.size(), 1u) << "kill " << n;
        // Gives a fresh robot its first frame before it is hit. That frame re-arms the spawner,
        // which would otherwise refuse the request of this kill.
        h.r.steps(1);
        RobotRig::strike(*live[0]);
        h.r.steps(2);
        EXPECT_EQ(h.kills(), s.killsAfter) << "kill " << n;
        EXPECT_EQ(h.liveRobots().size(), static_cast<std::size_t>(s.liveAfter)) << "kill " << n;
        // Each death plays the sound once, so the total equals the number of kills so far,
        // including the third.
        EXPECT_EQ(h.r.plays("explosion"), n);
    }
}

// Both requests of a case are made back to back with no step between them, so the second meets a
// spawner that is still taken. Exactly one robot and one kill or one player respawn may result.
TEST(Robots, TheSpawnerTakesOneRequestUntilTheNewRobotsFirstFrame) {
    struct Case {
        const char* what;
        void (*twice)(game::RobotRespawn&);
        int kills;
        int respawns;
    };
    const Case cases[] = {
        {"a kill", [](game::RobotRespawn& s) { s.multiRespawn(), s.multiRespawn(); }, 1, 0},
        {"a drill kill", [](game::RobotRespawn& s) { s.Respawn(), s.Respawn(); }, 0, 1},
    };
    for (const Case& k : cases) {
        RobotRig h;
        h.start();
        const std::size_t before = platform::findAll<game::robotController>().size();
        k.twice(*h.spawner);
        EXPECT_TRUE(h.spawner->respawned) << k.what;
        EXPECT_EQ(platform::findAll<game::robotController>().size(), before + 1) << k.what;
        EXPECT_EQ(h.kills(), k.kills) << k.what;
        EXPECT_EQ(h.respawnsAccepted(), k.respawns) << k.what;
        h.r.steps(1);
        EXPECT_FALSE(h.spawner->respawned) << k.what << ": the new robot re-arms it";
        // The kill column doubles as the expected start: a robot that follows a kill hunts at
        // once, one that follows a drill kill waits.
        EXPECT_EQ(h.newest()->startRobot, k.kills > 0) << k.what;
    }
}

// The limit is strict, so 1.9 kills and 2.0 does not. A distance of exactly 0 does not kill
// although it is below 2, and neither does a dead robot at 1.9.
TEST(Robots, TheDrillKillsStrictlyInsideTwoMetresOfALivingRobot) {
    struct Case {
        float distance;
        bool dead;  // the robot has died
        bool kills;
    };
    const Case cases[] = {
        {0.0f, false, false}, {1.9f, false, true}, {2.0f, false, false},
        {2.1f, false, false}, {1.9f, true, false},
    };
    for (const Case& k : cases) {
        RobotRig h;
        h.start();
        game::robotController* c = h.first();  // dormant: the distance is left as set
        c->dist_bet_player = k.distance;
        // Sets the flag alone and leaves the blood as it is. The weapon's animator therefore stays
        // on in this case too, as the last check expects.
        c->isDead = k.dead;
        h.r.steps(1);
        EXPECT_EQ(h.life().dead, k.kills) << k.distance << (k.dead ? " (dead robot)" : "");
        auto* drill = c->gameObject().getComponentInChildren<game::drillSc>();
        ASSERT_NE(drill, nullptr);
        EXPECT_EQ(drill->isCallPending("Respawn"), k.kills) << k.distance;
        EXPECT_EQ(c->finalBotWeapon->enabled(), !k.kills) << "the swing stops at a kill";
    }
}

TEST(Robots, ADrillKillRespawnsThePlayerOnceAndLeavesADormantRobot) {
    RobotRig h;
    h.start();
    // Starting from 2 shows that a drill kill sets the counter back: it must read 0 afterwards.
    h.manager.count = 2;  // deep into a fight
    // A Ref turns false once its object is destroyed. A plain pointer would dangle here, because
    // the drill kill removes this robot.
    platform::Ref<game::robotController> killer = h.first();
    const platform::Ref<GameObject> killerRoot = h.firstRobot;
    killer->startRobot = true;
    // The robot stops to swing at 3 m; the player walks on into its reach.
    h.r.key(Key::D, true);
    for (int i = 0; i < 600 && !h.life().dead; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    ASSERT_TRUE(h.life().dead);
    EXPECT_LT(killer->dist_bet_player, 2.0f);
    // Covers the delay between the kill and the pending respawn call of the drill.
    h.r.secondsOf(2.2f);
    EXPECT_EQ(h.respawnsAccepted(), 1) << "the first call removes the drill and the rest";
    EXPECT_EQ(h.kills(), 0);
    EXPECT_FALSE(killerRoot) << "the robot that killed is gone";
    EXPECT_FALSE(killer);
    auto live = h.liveRobots();
    ASSERT_EQ(live.size(), 1u);
    game::robotController* waiting = live[0];
    EXPECT_FALSE(waiting->startRobot);
    EXPECT_EQ(h.entrance->robot.get(), &waiting->gameObject());
    // Another three seconds, in which a repeated respawn or a robot that starts by itself would
    // show up.
    h.r.secondsOf(3.0f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_LT((waiting->transform().position() - h.spawnAt).magnitude(), 0.05f) << "it waits";

    // Back through the entrance, it wakes.
    h.r.secondsOf(1.0f);  // input is back and the guard open
    h.r.key(Key::D, true);
    for (int i = 0; i < 400 && !waiting->startRobot; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    EXPECT_TRUE(waiting->startRobot);
}

TEST(Robots, AHitGlowsForATenthOfASecondAndGivesEachRobotItsOwnColourBack) {
    RobotRig h;
    // A second robot in another colour shares nothing with the first.
    GameObject* other = h.buildRobot(false, {0, 0, 16});
    auto* otherMesh =
        other->transform().child(0)->gameObject().getComponent<platform::MeshRenderer>();
    otherMesh->color = {0.1f, 0.8f, 0.1f, 1};
    h.start();
    h.r.steps(1);
    auto* glow = h.first()->getComponent<game::RobotHitGlow>();
    auto* mesh = h.first()->getComponent<platform::MeshRenderer>();
    auto* otherGlow = otherMesh->getComponent<game::RobotHitGlow>();
    auto same = [](platform::Rgba a, platform::Rgba b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };

    glow->Glow();
    otherGlow->Glow();
    EXPECT_TRUE(same(mesh->color, glow->glowMat));
    h.r.steps(3);  // 0.05 s: a second hit while still glowing
    // Hits while the mesh shows the glow colour. Were that colour taken for the robot's own, the
    // restore of this hit would leave it glowing.
    glow->Glow();
    h.r.steps(3);  // 0.1 s after the first hit
    EXPECT_TRUE(same(mesh->color, kOwnColour)) << "the first hit's restore";
    EXPECT_TRUE(same(otherMesh->color, {0.1f, 0.8f, 0.1f, 1}));
    glow->Glow();
    EXPECT_TRUE(same(mesh->color, glow->glowMat));
    // The restores still open fall due 0.15 s and 0.2 s after the first hit. Seven steps lead from
    // 0.1 s to about 0.217 s, past both of them.
    h.r.steps(7);
    EXPECT_TRUE(same(mesh->color, kOwnColour)) << "every routine ends on the own colour";
    // A hit that lands as the robot is hidden leaves its colour alone.
    h.first()->gameObject().setActive(false);
    glow->Glow();
    EXPECT_TRUE(same(mesh->color, kOwnColour)) << "a hidden robot does not glow";
}

TEST(Robots, AtDeathTheLegsComeLooseAndTheDestroyerClearsThemAfterThePlayersDeath) {
    RobotRig h;
    h.start();
    game::robotController* c = h.first();
    // A copy of the list, so the test still holds its references to the legs after the robot has
    // let go of them.
    auto legs = c->rag->legs;
    ASSERT_EQ(legs.size(), 2u);
    h.r.steps(1);
    // While the robot stands, the legs neither collide nor fall. The fixture does not set this, so
    // it must come from the components' start.
    for (auto& leg : legs) {
        EXPECT_FALSE(leg->getComponent<platform::BoxCollider>()->enabled());
        EXPECT_TRUE(leg->getComponent<platform::RigidBody>()->isKinematic);
    }
    c->startRobot = true;
    h.r.steps(1);
    RobotRig::strike(*c);
    h.r.steps(1);
    EXPECT_FALSE(c->enabled()) << "the ragdoll switches the controller off";
    const float legY = legs[0]->transform().position().y;
    h.r.secondsOf(0.5f);
    for (auto& leg : legs) {
        ASSERT_TRUE(leg);
        // Without a parent the legs are no longer affected when the body is deactivated.
        EXPECT_EQ(leg->transform().parent(), nullptr);
        EXPECT_TRUE(leg->activeInHierarchy()) << "left lying after the body is hidden";
        EXPECT_FALSE(leg->getComponent<platform::RigidBody>()->isKinematic);
    }
    EXPECT_LT(legs[0]->transform().position().y, legY + 0.01f);

    // Written directly, with no drill involved, so only the destroyer's reaction to the player's
    // death is tested. The checks at 0.9 s and 1.1 s enclose the one-second delay.
    h.life().dead = true;
    h.r.secondsOf(0.9f);
    EXPECT_TRUE(legs[0]);
    h.r.secondsOf(0.2f);
    EXPECT_FALSE(legs[0]) << "loose legs are cleared a second after the player's death";
    EXPECT_FALSE(legs[1]);
}

}  // namespace

namespace {

TEST(Robots, TouchingTheDrillKillsAtAnyDistanceAndOnlyTheDrillOrNoBloodKillsOnThePlayer) {
    struct Case {
        const char* what;
        void (*act)(RobotRig&);
        bool kills;
    };
    const Case cases[] = {
        {"the player walks into the drill's volume, its robot far away",
         [](RobotRig& h) {
             auto* drill = h.first()->gameObject().getComponentInChildren<game::drillSc>();
             drill->gameObject().transform().setPosition(h.r.player->transform().position() +
                                                         Vec3(0, 1.5f, 0));
             // Far beyond the 2 m limit, so only the contact with the drill's volume can be the
             // cause of death.
             h.first()->dist_bet_player = 9;
         },
         true},
        {"the player's own blood runs out",
         [](RobotRig& h) { h.r.player->getComponent<game::playerDrillDamage>()->blood = 0; }, true},
        {"nothing touches the player", [](RobotRig&) {}, false},
    };
    for (const Case& k : cases) {
        RobotRig h;
        // Added before the start so that it starts along with the other components. The last case
        // runs with it as well and shows that its presence alone does not kill.
        h.r.tw.add<game::playerDrillDamage>(h.r.player);
        h.start();
        k.act(h);
        h.r.steps(3);
        EXPECT_EQ(h.life().dead, k.kills) << k.what;
    }
}

TEST(Robots, TheHealthBarStandsOverItsRobotAndHidesWithIt) {
    RobotRig h;
    GameObject* barObject = h.r.tw.object("Bar");
    auto* bar = h.r.tw.add<platform::Slider>(barObject);
    auto* follow = h.r.tw.add<game::robotBarFollow>(barObject);
    follow->bar = bar;
    game::robotController* c = h.first();
    follow->target = &c->transform();
    h.start();
    auto* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Where the main camera shows a world point, on the UI's reference screen.
    auto onScreen = [&](Vec3 world) {
        const Vec3 p = cam->worldToScreenPoint(world);
        return platform::Vec2{
            p.x * platform::kUiReferenceSize.x / platform::Application::screenWidth(),
            p.y * platform::kUiReferenceSize.y / platform::Application::screenHeight()};
    };
    // Two distances along the lane, so a bar with a fixed place on the screen would fail. The
    // robot is dormant and stays where it is put.
    for (float z : {12.0f, 6.0f}) {
        c->gameObject().transform().setPosition({0, 0, z});
        h.r.steps(1);
        const platform::UiRect rect = bar->screenRect();
        const platform::Vec2 centre = (rect.min + rect.max) * 0.5f;
        const platform::Vec2 body = onScreen(c->transform().position() + Vec3(0, 1, 0));
        // Just above the 2 m body. Since y grows upwards here, the centre of the bar must have the
        // larger value.
        const platform::Vec2 top = onScreen(c->transform().position() + Vec3(0, 2.2f, 0));
        EXPECT_TRUE(bar->visible()) << z;
        EXPECT_NEAR(centre.x, body.x, 1.0f) << "over the robot at z " << z;
        EXPECT_GT(centre.y, top.y + 1.0f) << "above its head at z " << z;
    }
    c->gameObject().setActive(false);
    h.r.steps(1);
    EXPECT_FALSE(bar->visible()) << "hidden with its robot";
    // Shown again first, so that in the next check only the camera can be the reason for hiding
    // the bar.
    c->gameObject().setActive(true);
    h.lookAway();
    h.r.steps(1);
    EXPECT_FALSE(bar->visible()) << "hidden while behind the camera";
}

}  // namespace
