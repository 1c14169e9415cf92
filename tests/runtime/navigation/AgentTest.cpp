// Agents walking on a mesh built from a world's walkable boxes, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Navigation.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::Navigation;
using platform::NavigationAgent;
using platform::NavPathStatus;
using platform::Vec3;

// A fixed step keeps the walks repeatable and independent of the machine's speed.
constexpr float kDt = 1.0f / 60;

// The helpers only place objects and components. A test has to call Navigation::rebuild, or load a
// scene, before there is a mesh to walk on; objects added or moved later count from the next
// rebuild.
class AgentTest : public ::testing::Test {
  protected:
    testing_support::TestWorld tw;

    // A 20 x 20 floor with its top at y = 0.
    GameObject* floor(Vec3 at = {0, 0, 0}, Vec3 size = {20, 1, 20}) {
        GameObject* f = tw.object("Floor");
        f->transform().setPosition(at);
        auto* w = tw.add<platform::NavWalkable>(f);
        // Shifts the box down by half its height, so the object's position is on the walking
        // surface: a height of 1 spans -1 to 0.
        w->center = {0, -0.5f * size.y, 0};
        w->size = size;
        return f;
    }
    void obstacle(Vec3 center, Vec3 size) {
        GameObject* o = tw.object("Wall");
        o->transform().setPosition(center);
        tw.add<platform::NavObstacle>(o)->size = size;
    }
    NavigationAgent* agent(Vec3 at) {
        GameObject* go = tw.object("Walker");
        // The position is set before the component is added, so the agent starts life where it is
        // meant to stand.
        go->transform().setPosition(at);
        return tw.add<NavigationAgent>(go);
    }
    static Vec3 pos(const NavigationAgent* a) { return a->transform().position(); }
    // Frames until the agent halts or the time runs out; returns the frames run.
    int walk(NavigationAgent* a, float maxSeconds) {
        int n = 0;
        for (; n < static_cast<int>(maxSeconds / kDt); ++n) {
            tw.frame(kDt);
            // A walker has no speed yet in its first frames; without the frame check the loop
            // could end before it sets off.
            if (n > 2 && a->velocity().sqrMagnitude() == 0) break;
        }
        return n;
    }
};

// With braking the agent should halt close to the stopping distance. Without it the agent may roll
// on nearer to the target, so then only the upper limit is checked.
TEST_F(AgentTest, WalksAroundAnObstacleAndStopsWithinTheStoppingDistance) {
    struct Case {
        float stopping;
        bool braking;
    };
    for (const Case c : {Case{0, true}, Case{1.5f, true}, Case{1.5f, false}}) {
        SCOPED_TRACE(::testing::Message() << "stopping " << c.stopping << " braking " << c.braking);
        testing_support::TestWorld w;  // one world per case, current while it lives
        GameObject* f = w.object("Floor");
        auto* walk = w.add<platform::NavWalkable>(f);
        walk->center = {0, -0.5f, 0};
        walk->size = {20, 1, 20};
        GameObject* wall = w.object("Wall");
        wall->transform().setPosition({0, 1, 0});
        // The wall covers x from -1 to 1 and z from -7 to 7, which leaves 3 m free at either end
        // of the 20 m floor.
        w.add<platform::NavObstacle>(wall)->size = {2, 2, 14};
        Navigation::rebuild();
        ASSERT_TRUE(Navigation::hasMesh());

        GameObject* go = w.object("Walker");
        go->transform().setPosition({-6, 0, 0});
        auto* a = w.add<NavigationAgent>(go);
        a->stoppingDistance = c.stopping;
        a->autoBraking = c.braking;
        const Vec3 target{6, 0, 0};
        ASSERT_TRUE(a->setDestination(target));
        EXPECT_FALSE(a->pathPending());
        EXPECT_TRUE(a->hasPath());
        EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
        // Around the wall: longer than the straight 12 m.
        EXPECT_GT(a->remainingDistance(), 2 * std::hypot(6.0f, 7.5f) - 0.5f);

        float topSpeed = 0;
        int frames = 0;
        for (; frames < 60 * 20; ++frames) {
            w.frame(kDt);
            const Vec3 p = go->transform().position();
            // Checked on every frame, because a look at the final position would miss a short cut
            // through the wall.
            ASSERT_FALSE(std::fabs(p.x) < 1.0f && std::fabs(p.z) < 7.0f)
                << "walked through the wall at " << p.x << ", " << p.z;
            topSpeed = std::max(topSpeed, a->velocity().magnitude());
            if (frames > 2 && a->velocity().sqrMagnitude() == 0) break;
        }
        EXPECT_LT(frames, 60 * 20) << "never stopped";
        const float left = Vec3::distance(go->transform().position(), target);
        EXPECT_LE(left, c.stopping + 0.05f);
        if (c.braking) {
            EXPECT_GE(left, c.stopping - 0.05f);
        }
        EXPECT_NEAR(go->transform().position().y, 0.0f, 0.06f);
        EXPECT_LE(a->remainingDistance(), c.stopping + 0.05f);
        // Game code tests arrival as "distance to the destination <= stopping distance".
        EXPECT_LE(Vec3::distance(go->transform().position(), a->destination()), c.stopping);
        EXPECT_LE(topSpeed, a->speed + 0.01f);
        // Shows that the agent really got up to full speed, so the limit above means something.
        EXPECT_GT(topSpeed, a->speed - 0.1f);
    }
}

TEST_F(AgentTest, UnreachableDestinationTakesItAsNearAsItCan) {
    floor({0, 0, 0}, {10, 1, 10});
    floor({12, 0, 0}, {6, 1, 6});  // an island beyond a 4 m gap
    Navigation::rebuild();
    NavigationAgent* a = agent({-3, 0, 0});
    // A destination that cannot be reached is still accepted; the status, not the return value,
    // tells that the path falls short.
    ASSERT_TRUE(a->setDestination({12, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
    EXPECT_TRUE(a->hasPath());
    // The destination stays where it was asked for (on the island).
    EXPECT_NEAR(a->destination().x, 12.0f, 0.3f);
    walk(a, 10);
    // The floor ends at x = 5 and the agent keeps half a metre from the edge, so it stops at 4.5.
    EXPECT_NEAR(pos(a).x, 4.5f, 0.3f);  // the near floor's edge less the agent radius
    EXPECT_NEAR(pos(a).z, 0.0f, 0.3f);
    // Counts to the end of the path, not to the island, so code waiting for arrival is not left
    // hanging.
    EXPECT_NEAR(a->remainingDistance(), 0.0f, 0.01f);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
}

// Disabling drops the path and the speed rather than pausing them. That is why the agent stays put
// after being enabled and needs a new destination.
TEST_F(AgentTest, DisabledAgentDoesNothing) {
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({-8, 0, 0});
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    tw.seconds(1);
    const Vec3 mid = pos(a);
    EXPECT_GT(mid.x, -7.0f);

    a->setEnabled(false);
    EXPECT_FALSE(a->setDestination({0, 0, 5}));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    tw.seconds(1);
    // Compared exactly, since a disabled agent must not drift at all.
    EXPECT_EQ(pos(a), mid);
    EXPECT_EQ(a->velocity(), Vec3::zero());

    // Enabled again it stands where it is until told where to go.
    a->setEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    tw.seconds(0.5f);
    EXPECT_NEAR(Vec3::distance(pos(a), mid), 0.0f, 1e-3f);
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    tw.seconds(6);
    EXPECT_NEAR(pos(a).x, 8.0f, 0.05f);
}

TEST_F(AgentTest, PathPendingUntilTheMeshExists) {
    floor();
    NavigationAgent* a = agent({-8, 0, 0});
    // No mesh yet: the request waits.
    EXPECT_FALSE(Navigation::hasMesh());
    // True means the request was taken, not that a path exists; pathPending tells the two apart.
    EXPECT_TRUE(a->setDestination({8, 0, 0}));
    EXPECT_TRUE(a->pathPending());
    EXPECT_FALSE(a->hasPath());
    // Infinity keeps a test such as "remaining distance is small" from reporting arrival before
    // there is a path.
    EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(a->destination(), Vec3(8, 0, 0));
    tw.frames(5);
    EXPECT_EQ(pos(a), Vec3(-8, 0, 0));

    // The rebuild itself plans the waiting request, so the path is there before another frame
    // runs.
    Navigation::rebuild();
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->remainingDistance(), 16.0f, 0.05f);
    tw.seconds(1);
    EXPECT_GT(pos(a).x, -7.0f);

    // With the mesh in place a new destination is planned at once.
    ASSERT_TRUE(a->setDestination({pos(a).x, 0, 6}));
    EXPECT_FALSE(a->pathPending());
    EXPECT_NEAR(a->remainingDistance(), 6.0f, 0.05f);
}

TEST_F(AgentTest, NoPathReadsZeroRemainingAndItsOwnPosition) {
    // Patrols start by asking for the next point when "remaining distance" is small.
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({2, 0, 3});
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    // Zero here, unlike the infinity of a pending request: an idle agent must look as if it had
    // arrived, or a patrol would never ask for its first point.
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    EXPECT_NEAR(Vec3::distance(a->destination(), {2, 0, 3}), 0.0f, 0.06f);
    ASSERT_TRUE(a->setDestination({2, 0, -3}));
    // The path is dropped before a frame has run, so the agent should not have moved at the end.
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    tw.seconds(1);
    EXPECT_NEAR(Vec3::distance(pos(a), {2, 0, 3}), 0.0f, 0.06f);
}

TEST_F(AgentTest, WarpAndTeleportKeepTheDestination) {
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({-8, 0, -8});
    // The object is held this far above the mesh, which shows in the heights below.
    a->baseOffset = 0.5f;
    ASSERT_TRUE(a->setDestination({8, 0, -8}));
    tw.seconds(0.5f);

    // The point is 3 m up; the agent is put on the floor beneath it.
    ASSERT_TRUE(a->warp({0, 3, 6}));
    EXPECT_NEAR(pos(a).x, 0.0f, 1e-3f);
    EXPECT_NEAR(pos(a).y, 0.5f, 0.06f);  // on the floor, raised by the base offset
    EXPECT_NEAR(pos(a).z, 6.0f, 1e-3f);
    EXPECT_EQ(a->velocity(), Vec3::zero());
    // The path is planned again from the new place: from (0, 6) to (8, -8) is 8 by 14, about 16.1
    // m.
    EXPECT_NEAR(a->remainingDistance(), std::hypot(8.0f, 14.0f), 0.1f);

    // Off the mesh: refused, nothing moves.
    EXPECT_FALSE(a->warp({50, 0, 50}));
    EXPECT_NEAR(pos(a).z, 6.0f, 1e-3f);

    // Game code also moves agents by setting the transform; the agent walks on from there.
    a->transform().setPosition({-5, 0.5f, 5});
    tw.frame(kDt);
    // The agent has to accept the new position instead of pulling the object back; the 0.2 leaves
    // room for one frame of walking.
    EXPECT_NEAR(Vec3::distance(pos(a), {-5, 0.5f, 5}), 0.0f, 0.2f);
    tw.seconds(8);
    EXPECT_NEAR(pos(a).x, 8.0f, 0.05f);
    EXPECT_NEAR(pos(a).z, -8.0f, 0.05f);
}

TEST_F(AgentTest, StoppedAgentBrakesAndResumes) {
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({-8, 0, 0});
    // Quick enough to come to a full stop well within the second allowed for braking.
    a->acceleration = 20;
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    tw.seconds(1);
    a->setIsStopped(true);
    tw.seconds(1);
    const Vec3 held = pos(a);
    EXPECT_EQ(a->velocity(), Vec3::zero());
    tw.seconds(0.5f);
    EXPECT_EQ(pos(a), held);
    // Stopping keeps the path, so going on needs no new destination.
    EXPECT_TRUE(a->hasPath());
    a->setIsStopped(false);
    tw.seconds(6);
    EXPECT_NEAR(pos(a).x, 8.0f, 0.05f);
}

TEST_F(AgentTest, TurnsTowardsItsWayAtTheAngularSpeed) {
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({0, 0, 0});
    a->angularSpeed = 90;
    ASSERT_TRUE(a->setDestination({8, 0, 0}));  // along +x: yaw 90
    tw.seconds(0.5f);
    const float yaw = a->transform().rotation().yaw();
    // Half a second at 90 degrees per second is 45. One frame turns 1.5 degrees, so the tolerance
    // covers two frames.
    EXPECT_NEAR(yaw, 45.0f, 3.0f);
    tw.seconds(1.5f);
    EXPECT_NEAR(a->transform().rotation().yaw(), 90.0f, 0.5f);

    // From here the agent walks towards -z, which would be yaw 180, but its rotation is left to
    // other code and stays at 90.
    a->updateRotation = false;
    ASSERT_TRUE(a->setDestination({pos(a).x, 0, -8}));
    tw.seconds(1);
    EXPECT_NEAR(a->transform().rotation().yaw(), 90.0f, 0.5f);
}

TEST_F(AgentTest, OffTheMeshAgentRefusesDestinations) {
    floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({40, 0, 40});
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->setDestination({0, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Invalid);
    tw.seconds(0.5f);
    // An agent that starts off the mesh is neither moved nor pulled to the nearest floor.
    EXPECT_EQ(pos(a), Vec3(40, 0, 40));

    // A destination far from any floor is refused as well.
    NavigationAgent* b = agent({0, 0, 0});
    EXPECT_TRUE(b->isOnNavMesh());
    EXPECT_FALSE(b->setDestination({0, 0, 500}));
    EXPECT_FALSE(b->hasPath());
}

TEST_F(AgentTest, LongWindingPathIsWalkedToItsEnd) {
    // A slalom: walls from alternate sides every 4 m, each leaving a 3 m gap, so the path has
    // more corners than an agent keeps at once.
    floor({40, 0, 0}, {84, 1, 12});
    for (int i = 0; i < 20; ++i) {
        // A wall 9 m long on a floor 12 m wide leaves 3 m. Shifted by +1.5 it covers z from -3 to
        // 6 and leaves the gap at -6 to -3; at -1.5 the gap is on the other side.
        const float side = (i % 2) ? 1.5f : -1.5f;
        obstacle({2.0f + 4.0f * i, 1, side}, {0.4f, 2, 9});
    }
    Navigation::rebuild();
    NavigationAgent* a = agent({-1, 0, 0});
    a->speed = 10;
    a->acceleration = 40;
    ASSERT_TRUE(a->setDestination({81, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    // The path is known to be complete, yet its length reads as infinity while not all of its
    // corners are in hand. Code that waits for arrival must cope with this.
    EXPECT_EQ(a->remainingDistance(), std::numeric_limits<float>::infinity());
    walk(a, 60);
    EXPECT_NEAR(pos(a).x, 81.0f, 0.05f);
    EXPECT_NEAR(pos(a).z, 0.0f, 0.05f);
    // By the end the last corner is known, and the distance is a real number again.
    EXPECT_EQ(a->remainingDistance(), 0.0f);
}

TEST_F(AgentTest, StaticQueries) {
    floor();
    obstacle({0, 1, 0}, {2, 2, 14});
    Navigation::rebuild();
    Vec3 out{};
    EXPECT_TRUE(Navigation::samplePosition({5, 1, 5}, 2, out));
    EXPECT_NEAR(out.y, 0.0f, 0.06f);
    EXPECT_FALSE(Navigation::samplePosition({5, 5, 5}, 2, out));  // 5 m above the floor
    // The walkable area starts half a metre outside the wall, 1.5 m from its middle, so a range of
    // 1 finds nothing.
    EXPECT_FALSE(Navigation::samplePosition({0, 0, 0}, 1, out));  // inside the wall
    EXPECT_FALSE(Navigation::samplePosition({0, 0, 0}, -1, out));

    platform::NavPath path;
    ASSERT_TRUE(Navigation::calculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // The start, the end and at least one bend around the wall.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -6.0f, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 6.0f, 0.01f);
    EXPECT_FALSE(Navigation::calculatePath({60, 0, 0}, {6, 0, 0}, path));
    // The same path object is used again: a failed search must overwrite the earlier Complete.
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
}

// There is no rebuild call here: loading the scene has to build the mesh, using the scene's own
// settings object.
TEST_F(AgentTest, SceneLoadBuildsTheMeshFromItsObjects) {
    const std::string err = tw.load(R"({
      "version": 1, "name": "nav",
      "objects": [
        {"id": "floor", "name": "Floor", "transform": {"position": [0, 0, 0]},
         "components": [{"type": "NavWalkable",
                         "fields": {"center": [0, -0.5, 0], "size": [20, 1, 4]}}]},
        {"id": "off", "name": "Hidden floor", "active": false,
         "transform": {"position": [0, 0, 10]},
         "components": [{"type": "NavWalkable", "fields": {"size": [20, 1, 4]}}]},
        {"id": "settings", "name": "Nav settings",
         "components": [{"type": "NavMeshSettings", "fields": {"agentRadius": 1.0}}]},
        {"id": "car", "name": "Car", "transform": {"position": [-8, 0, 0]},
         "components": [{"type": "NavigationAgent",
                         "fields": {"speed": 6, "stoppingDistance": 0.5}}]}
      ]})");
    ASSERT_EQ(err, "");
    ASSERT_TRUE(Navigation::hasMesh());
    Vec3 out{};
    // The inactive floor is not walkable; the scene's radius of 1 erodes the edges.
    EXPECT_FALSE(Navigation::samplePosition({0, 0, 10}, 1, out));
    // The floor reaches z = 2 and a radius of 1 leaves walkable ground up to z = 1. From 1.6 a
    // range of 0.3 gets only to 1.3, while 0.8 is already inside.
    EXPECT_FALSE(Navigation::samplePosition({0, 0, 1.6f}, 0.3f, out));
    EXPECT_TRUE(Navigation::samplePosition({0, 0, 0.8f}, 0.3f, out));

    auto* a = tw.byId("car")->getComponent<NavigationAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->speed, 6.0f);
    EXPECT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    tw.seconds(4);
    // The target at 8 less the stopping distance of 0.5.
    EXPECT_NEAR(pos(a).x, 7.5f, 0.05f);
}

TEST_F(AgentTest, CopiesOfATemplateAgentWalkFromWhereTheyAppear) {
    floor();
    Navigation::rebuild();
    GameObject* tmpl = tw.world().createObject("Robot", nullptr, /*isTemplate=*/true);
    auto* proto = tw.add<NavigationAgent>(tmpl);
    proto->speed = 9;
    proto->stoppingDistance = 1;
    EXPECT_FALSE(proto->setDestination({0, 0, 0})) << "a template never walks";

    // The copy takes over speed and stopping distance but registers at its own position, and it
    // starts without a path.
    GameObject* copy = platform::instantiate(*tmpl, {-8, 0, 4}, platform::Quat::identity());
    auto* a = copy->getComponent<NavigationAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->speed, 9.0f);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    ASSERT_TRUE(a->setDestination({8, 0, 4}));
    tw.seconds(4);
    // The target at 8 less the copied stopping distance of 1.
    EXPECT_NEAR(pos(a).x, 7.0f, 0.05f);
    EXPECT_EQ(tmpl->transform().position(), Vec3(0, 0, 0));
}

TEST_F(AgentTest, RebuildAfterTheLevelChanges) {
    GameObject* f = floor();
    Navigation::rebuild();
    NavigationAgent* a = agent({-8, 0, 0});
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    // The level moves up a metre: agents are placed on the new mesh and plan again.
    f->transform().setPosition({0, 1, 0});
    // Both the agent's height and its path come from the old mesh, so the rebuild has to renew
    // them; the destination is kept without asking again.
    Navigation::rebuild();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(pos(a).y, 1.0f, 0.06f);
    tw.seconds(6);
    EXPECT_NEAR(pos(a).x, 8.0f, 0.05f);
    EXPECT_NEAR(pos(a).y, 1.0f, 0.06f);
    // Destroying the floor leaves no mesh; agents stand still.
    platform::destroy(f);
    Navigation::rebuild();
    EXPECT_FALSE(Navigation::hasMesh());
    EXPECT_FALSE(a->isOnNavMesh());
    tw.seconds(0.5f);
    // With no mesh left the agent stays where it had arrived; it does not fall or jump back.
    EXPECT_NEAR(pos(a).x, 8.0f, 0.05f);
}

}  // namespace
