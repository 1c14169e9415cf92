// Pairs of static and kinematic objects that stay where they are keep the contacts of the step
// before instead of being tested again: the events go on as if they were, and any change to
// either side (its transform, a child collider's place, its shape, a kinematic move) brings
// the test back in the same step. The changes below stay inside the round zone's bounding box,
// so only the shape test can tell that the part has left it.
#include "Fixture.h"
#include "runtime/physics/PhysicsSystem.h"

namespace physics_test {
namespace {

using platform::GameObject;
using platform::Vec3;
using Events = std::vector<std::string>;

class RestingPairTest : public PhysicsFixture {
  public:
    GameObject* zone = nullptr;
    PhysProbe* zoneProbe = nullptr;
    // A kinematic carrier with a small box collider on a child object, one metre to its right,
    // at the zone's centre.
    GameObject* carrier = nullptr;
    GameObject* part = nullptr;
    platform::RigidBody* carrierBody = nullptr;

    void SetUp() override {
        zone = object("zone", {0, 0, 0});
        auto* round = tw.add<platform::SphereCollider>(zone);
        round->radius = 1;
        round->isTrigger = true;
        zoneProbe = probe(zone);
        carrier = object("carrier", {-1, 0, 0});
        carrierBody = body(carrier, /*kinematic=*/true, /*gravity=*/false);
        part = object("part", {0, 0, 0});
        part->transform().setParent(&carrier->transform(), true);
        part->transform().setLocalPosition({1, 0, 0});
        tw.add<platform::BoxCollider>(part)->size = {0.2f, 0.2f, 0.2f};
        steps();
    }
    Events take() {
        Events e;
        e.swap(zoneProbe->events);
        return e;
    }
    std::size_t tested() const { return runtime::PhysicsSystem::current()->scene().pairsTested(); }
};

TEST_F(RestingPairTest, ARestingPairIsNotTestedAgainAndGoesOnReporting) {
    ASSERT_EQ(take(), Events{"enter:part"});
    // One more test at the place it came to rest, then none.
    steps();
    EXPECT_EQ(tested(), 1u);
    steps();
    EXPECT_EQ(tested(), 0u);
    steps(3);
    EXPECT_EQ(tested(), 0u);
    EXPECT_EQ(take(), (Events{"stay:part", "stay:part", "stay:part", "stay:part", "stay:part"}));
}

struct Change {
    const char* name;
    void (*out)(RestingPairTest&);   // takes the part out of the zone, the carrier at rest
    void (*back)(RestingPairTest&);  // and back in
};

TEST_F(RestingPairTest, AnyChangeToARestingSideIsSeenInTheSameStep) {
    // Out is into a corner of the zone's bounding box, outside the sphere.
    const Change changes[] = {
        {"carrier moved by its transform",
         [](RestingPairTest& t) {
             t.carrier->transform().setPosition({-0.15f, 0.85f, 0});
         },
         [](RestingPairTest& t) {
             t.carrier->transform().setPosition({-1, 0, 0});
         }},
        {"child collider moved, its body still",
         [](RestingPairTest& t) {
             t.part->transform().setLocalPosition({1.85f, 0.85f, 0});
         },
         [](RestingPairTest& t) {
             t.part->transform().setLocalPosition({1, 0, 0});
         }},
        {"collider's centre moved, no transform changed",
         [](RestingPairTest& t) {
             t.part->getComponent<platform::BoxCollider>()->center = {0.85f, 0.85f, 0};
         },
         [](RestingPairTest& t) {
             t.part->getComponent<platform::BoxCollider>()->center = {0, 0, 0};
         }},
        {"kinematic move",
         [](RestingPairTest& t) {
             t.carrierBody->movePosition({-0.15f, 0.85f, 0});
         },
         [](RestingPairTest& t) {
             t.carrierBody->movePosition({-1, 0, 0});
         }},
    };
    ASSERT_EQ(take(), Events{"enter:part"});
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        steps(5);  // at rest: no longer tested
        ASSERT_EQ(tested(), 0u);
        take();
        c.out(*this);
        steps();
        EXPECT_EQ(take(), Events{"exit:part"});
        steps(5);
        EXPECT_TRUE(take().empty());
        c.back(*this);
        steps();
        EXPECT_EQ(take(), Events{"enter:part"});
        steps();
        EXPECT_EQ(take(), Events{"stay:part"});
    }
}

TEST_F(RestingPairTest, ADynamicBodyIsTestedEveryStepEvenAsleep) {
    // A crate resting on a kinematic slab: Bullet keeps it awake against an awake kinematic
    // body, and its pair is the solver's, so it is never kept from the step before.
    GameObject* slab = box("slab", {0, -3, 0}, {4, 0.5f, 4});
    body(slab, /*kinematic=*/true, /*gravity=*/false);
    GameObject* crate = box("crate", {0, -2.4f, 0}, {0.5f, 0.5f, 0.5f});
    body(crate);
    steps(120);
    EXPECT_GE(tested(), 1u);
    EXPECT_NEAR(crate->transform().position().y, -2.5f, 0.02f);
}

}  // namespace
}  // namespace physics_test
