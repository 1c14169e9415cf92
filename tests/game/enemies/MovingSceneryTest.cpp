// The army-car convoy, the tractor and the patrolling guard on a small walkable floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/debug/DebugManager.h"
#include "game/enemies/OpGuardLife.h"
#include "game/enemies/Tractor_life.h"
#include "game/enemies/carAI.h"
#include "game/enemies/carTrigger.h"
#include "game/enemies/carspawner.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "support/FakeAnimator.h"
#include "support/TestWorld.h"

using platform::GameObject;
using platform::NavigationAgent;
using platform::Vec3;

namespace {

// Ticks small scenes through the world's clock and checks them by reading public fields, agent
// destinations and the log. SetUp lays the floor and rebuilds navigation before a test adds an
// agent. The tests then wire components to transforms made by point(), run frames or seconds, and
// compare the z values reached along the lane. errors() lets a test show that a scene ran without
// complaint.
class SceneryTest : public ::testing::Test {
  protected:
    testing_support::TestWorld tw;

    void SetUp() override {
        // A floor along the lane, 4 wide and 40 long, top at y = 0.
        GameObject* f = tw.object("Floor");
        auto* w = tw.add<platform::NavWalkable>(f);
        // Half the height below zero, so the top is at -0.5 + 0.5 = 0. Along z the box runs from
        // -20 to 20, which keeps the spawn point at -15 and the enter point at 15 on the floor.
        w->center = {0, -0.5f, 0};
        w->size = {4, 1, 40};
        // Has to follow the sizing above, so that the rebuild works from the finished floor.
        platform::Navigation::rebuild();
    }
    platform::Transform* point(Vec3 at) {
        GameObject* go = tw.object("Point");
        go->transform().setPosition(at);
        return &go->transform();
    }
    // Counts lines, not occurrences: a line that holds the word twice adds one.
    int errors() const {
        const auto lines = tw.logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.find("ERROR") != std::string::npos;
        }));
    }
};

TEST_F(SceneryTest, ConvoySpawnsSixCarsThatDriveToTheGateThenInAndAreGoneAfterAMinute) {
    GameObject* tmpl = tw.world().createObject("ArmyCar", nullptr, /*isTemplate=*/true);
    auto* agent = tw.add<NavigationAgent>(tmpl);
    agent->speed = 4;
    auto* ai = tw.add<game::carAI>(tmpl);
    ai->gatepoint = point({0, 0, 6});
    ai->enterpoint = point({0, 0, 15});

    GameObject* spawner = tw.object("CarSpawner");
    auto* cs = tw.add<game::carspawner>(spawner);
    cs->ArmyCar = tmpl;
    cs->spawnPoint = point({0, 0, -15});

    GameObject* trig = tw.object("CarTrigger");
    auto* ct = tw.add<game::carTrigger>(trig);
    EXPECT_EQ(game::carTrigger::inst.get(), ct);

    auto cars = [] { return platform::findAll<game::carAI>(); };
    tw.seconds(0.5f);
    // The template carries a carAI too, so an empty list here also shows that findAll passes over
    // templates.
    EXPECT_TRUE(cars().empty());
    tw.seconds(6.0f);
    ASSERT_EQ(cars().size(), 6u);
    for (game::carAI* car : cars()) {
        EXPECT_NEAR(car->transform().position().z, -15.0f, 0.1f) << "waits for the convoy";
        EXPECT_EQ(car->agent.get(), car->getComponent<NavigationAgent>());
    }

    // The player walks into the trigger: every car heads for the gate.
    ct->startCars = true;
    // Later waits are measured from this moment, so the time spent in earlier steps does not add
    // up. After the 20 s run below, started + 30.5 leaves about 10.5 s to wait.
    const float started = platform::Time::time();
    tw.seconds(20.0f);
    for (game::carAI* car : cars()) {
        EXPECT_NEAR(car->transform().position().z, 6.0f, 0.6f);
        // Compared exactly, because the destination is the gate's own z, while the position above
        // gets a tolerance for where the agent comes to rest.
        EXPECT_EQ(car->agent->destination().z, 6.0f);
        // One pending leg per car, however many frames it has seen the convoy start.
        EXPECT_TRUE(car->isCallPending("enterFunc"));
    }
    tw.seconds(started + 30.5f - platform::Time::time());
    for (game::carAI* car : cars()) EXPECT_NEAR(car->agent->destination().z, 15.0f, 0.01f);
    tw.seconds(10.0f);
    for (game::carAI* car : cars()) EXPECT_NEAR(car->transform().position().z, 15.0f, 0.6f);
    // The loops over cars() would pass on an empty list, so this count is what proves the six are
    // still there after 40 s.
    EXPECT_EQ(cars().size(), 6u);
    tw.seconds(started + 60.5f - platform::Time::time());
    EXPECT_TRUE(cars().empty());
    EXPECT_EQ(errors(), 0);
}

// Both components run with their references unset. Each must log its own message, leave no call
// pending and, for the car, stay where it was placed.
TEST_F(SceneryTest, ConvoyWaitsWithoutItsTriggerAndReportsMissingPieces) {
    GameObject* car = tw.object("ArmyCar");
    tw.add<NavigationAgent>(car);
    auto* ai = tw.add<game::carAI>(car);  // no gate, no enter point, no trigger in the scene
    auto* cs = tw.add<game::carspawner>(tw.object("CarSpawner"));  // nothing to spawn
    // Longer than the 6.5 s in which the convoy test gets all six cars, so a spawn or a start
    // would have shown by now.
    tw.seconds(7.0f);
    EXPECT_FALSE(ai->isCallPending());
    EXPECT_NEAR(car->transform().position().z, 0.0f, 0.01f);
    EXPECT_TRUE(tw.logged("carAI: no gate point or enter point set"));
    EXPECT_TRUE(tw.logged("carspawner: no army car template or spawn point set"));
    EXPECT_FALSE(cs->isCallPending());
}

TEST_F(SceneryTest, OffTriggerStopsTheConvoyVolumeFromReporting) {
    GameObject* trig = tw.object("CarTrigger");
    auto* box = tw.add<platform::BoxCollider>(trig);
    box->isTrigger = true;
    auto* ct = tw.add<game::carTrigger>(trig);
    tw.frame();
    // The operation is found by its name as a string, so a rename in the component would fail here
    // at run time and not at compile time.
    EXPECT_EQ(platform::callOperation(*trig, "offTrigger"), 1);
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(ct->startCars);
}

TEST_F(SceneryTest, TractorShuttlesBetweenItsTwoPoints) {
    GameObject* go = tw.object("Tractor");
    go->transform().setPosition({0, 0, 0});
    auto* agent = tw.add<NavigationAgent>(go);
    agent->speed = 5;
    auto* tractor = tw.add<game::Tractor_life>(go);
    tractor->pointA = point({0, 0, -8});
    tractor->pointB = point({0, 0, 8});

    // Out to B first, then back to A, then to B again: the z it turns at, in order.
    std::vector<float> turns;
    // Mirrors the flag as last seen. It starts true because the tractor must head for B in its
    // first frame, otherwise the first change would be recorded as a turn at the start point.
    bool headingB = true;
    // The cap is 20 s at 60 frames a second. Three turns need 8 + 16 + 16 = 40 m, about 8 s at
    // speed 5, so a tractor that gets stuck ends the loop and fails the size check.
    for (int i = 0; i < 60 * 20 && turns.size() < 3; ++i) {
        tw.frame();
        if (i == 0) {
            EXPECT_TRUE(tractor->targeted_pt_b);
        }
        if (tractor->targeted_pt_b != headingB) {
            headingB = tractor->targeted_pt_b;
            // Exactly one of the two flags may be set, also in the very frame of the turn.
            EXPECT_NE(tractor->targeted_pt_a, tractor->targeted_pt_b);
            turns.push_back(go->transform().position().z);
        }
    }
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_NEAR(turns[0], 8.0f, 0.1f);
    EXPECT_NEAR(turns[1], -8.0f, 0.1f);
    EXPECT_NEAR(turns[2], 8.0f, 0.1f);
    // The frame after a turn it is already driving back.
    tw.frames(10);
    // The third turn is at B, so the way back to A runs towards negative z.
    EXPECT_LT(agent->velocity().z, 0.0f);
}

TEST_F(SceneryTest, GuardWalksItsRouteInALoopWithoutBraking) {
    GameObject* go = tw.object("Guard");
    auto* anim = tw.add<testing_support::FakeAnimator>(go);
    auto* agent = tw.add<NavigationAgent>(go);
    agent->speed = 4;
    auto* guard = tw.add<game::OpGuardLife>(go);
    guard->points = {point({0, 0, 5}), point({0, 0, -5}), point({0, 0, 10})};

    std::vector<float> targets;
    for (int i = 0; i < 60 * 20 && targets.size() < 5; ++i) {
        tw.frame();
        const float z = agent->destination().z;
        // Stores a destination only when it changes. The value after the first frame is stored as
        // well, so the expected list can start with 5 only if the guard takes up its route at
        // once.
        if (targets.empty() || targets.back() != z) targets.push_back(z);
    }
    EXPECT_FALSE(agent->autoBraking);
    EXPECT_TRUE(anim->getBool(platform::Animator::hash("walk")));
    EXPECT_EQ(targets, (std::vector<float>{5, -5, 10, 5, -5}));
    // The index already names the point after the current target: choosing 5 leaves 1, -5 leaves
    // 2, 10 wraps to 0, then 5 and -5 bring it to 2 again.
    EXPECT_EQ(guard->desPoint, 2);
}

// The guard gets neither points nor an animator, and must cope with both without an error line or
// a move.
TEST_F(SceneryTest, GuardWithAnEmptyRouteStandsStillQuietly) {
    GameObject* go = tw.object("Guard");
    go->transform().setPosition({0, 0, 3});
    tw.add<NavigationAgent>(go);
    auto* guard = tw.add<game::OpGuardLife>(go);
    tw.seconds(2.0f);
    EXPECT_EQ(guard->desPoint, 0);
    EXPECT_NEAR(go->transform().position().z, 3.0f, 0.01f);
    EXPECT_EQ(errors(), 0);
}

}  // namespace
