// Trigger and collision events: who reports, to whom, in which sequence; ignored pairs.
#include "Fixture.h"

namespace physics_test {
namespace {

using platform::GameObject;
using platform::Physics;
using platform::Vec3;

// Checks which events overlapping triggers and colliding bodies deliver, using probes that log
// each one as text such as "enter:crate" in the order heard. The trigger tests share a static zone
// around the origin and a kinematic crate that starts outside it; place() moves the crate and runs
// one step, and take() empties a log so the next check sees only newer events. The collision tests
// fire a small ball at a thin wall and then vary what may stop it. The closing tests cover
// triggers that ride on bodies and bodies moved through their transform.
class TriggerTest : public PhysicsFixture {
  public:
    GameObject* zone = nullptr;
    GameObject* mover = nullptr;
    PhysProbe* zoneProbe = nullptr;
    PhysProbe* moverProbe = nullptr;

    void SetUp() override {
        zone = box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zoneProbe = probe(zone);
        // A kinematic body that game code moves by its transform.
        mover = box("crate", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
        body(mover, true);
        moverProbe = probe(mover);
        steps();
    }
    // Moves the crate and runs exactly one step, so the events of that move, and only one step's
    // worth, are in the logs on return.
    void place(float x) {
        mover->transform().setPosition({x, 0, 0});
        steps();
    }
    // Swapping with an empty vector returns the log and clears it in one go. Tests that compare
    // whole lists rely on this, or earlier events would still be in them.
    std::vector<std::string> take(PhysProbe* p) {
        std::vector<std::string> e;
        e.swap(p->events);
        return e;
    }
    using Events = std::vector<std::string>;
};

// The step of arrival gives an enter and no stay, each further step gives one stay, and the step
// of departure gives an exit and no stay. Both sides get the same sequence, each naming the other
// object.
TEST_F(TriggerTest, EnterStayExitOnBothSides) {
    place(0);
    EXPECT_EQ(take(zoneProbe), Events{"enter:crate"});
    EXPECT_EQ(take(moverProbe), Events{"enter:zone"});
    steps(3);
    EXPECT_EQ(take(zoneProbe), (Events{"stay:crate", "stay:crate", "stay:crate"}));
    EXPECT_EQ(take(moverProbe), (Events{"stay:zone", "stay:zone", "stay:zone"}));
    place(5);
    EXPECT_EQ(take(zoneProbe), Events{"exit:crate"});
    EXPECT_EQ(take(moverProbe), Events{"exit:zone"});
    steps(3);
    EXPECT_TRUE(zoneProbe->events.empty());
}

// A way to end an overlap and the matching way to bring it back. They are plain function pointers,
// so the lambdas can capture nothing and get the fixture as an argument; its members have to be
// public for that.
struct EndCase {
    const char* name;
    void (*end)(TriggerTest&);
    void (*resume)(TriggerTest&);
};

// Each case ends the overlap without moving the crate, so the missing exit comes from the switch
// alone. After resuming, the pair must count as new and enter again, and a real departure must
// still give an exit.
TEST_F(TriggerTest, DisablingOrDeactivatingEndsWithoutExitAndCanEnterAgain) {
    const EndCase cases[] = {
        {"trigger collider disabled",
         [](TriggerTest& t) { t.zone->getComponent<platform::BoxCollider>()->setEnabled(false); },
         [](TriggerTest& t) { t.zone->getComponent<platform::BoxCollider>()->setEnabled(true); }},
        {"other collider disabled",
         [](TriggerTest& t) { t.mover->getComponent<platform::BoxCollider>()->setEnabled(false); },
         [](TriggerTest& t) { t.mover->getComponent<platform::BoxCollider>()->setEnabled(true); }},
        {"other object deactivated", [](TriggerTest& t) { t.mover->setActive(false); },
         [](TriggerTest& t) { t.mover->setActive(true); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        place(0);
        ASSERT_EQ(take(zoneProbe), Events{"enter:crate"});
        c.end(*this);
        steps(3);
        EXPECT_TRUE(take(zoneProbe).empty());
        c.resume(*this);
        steps();
        EXPECT_EQ(take(zoneProbe), Events{"enter:crate"});
        // Besides checking the exit, this leaves the crate outside, so that the next case starts
        // with a fresh enter.
        place(5);
        EXPECT_EQ(take(zoneProbe), Events{"exit:crate"});
        // The crate's own log is not compared here; it is emptied so that it does not carry over.
        take(moverProbe);
    }
}

TEST_F(TriggerTest, ColliderReEnabledAfterItsBodyWasMovedStaysWithTheBody) {
    // A hit box switched off inside the zone, its kinematic body moved away, and the box
    // switched on again before the next step (a revived player at its respawn point): the
    // box is where its body now is, not in the zone it left.
    for (float away : {5.0f, -5.0f}) {
        SCOPED_TRACE(away);
        place(0);
        ASSERT_EQ(take(zoneProbe), Events{"enter:crate"});
        auto* box = mover->getComponent<platform::BoxCollider>();
        box->setEnabled(false);
        steps();
        // No step runs between the move and the enabling, so the box comes back before the
        // simulation has seen the new position.
        mover->transform().setPosition({away, 0, 0});
        box->setEnabled(true);
        steps(3);
        EXPECT_TRUE(take(zoneProbe).empty());
        // The bounds show where the collider itself is, which an empty log alone would not prove.
        EXPECT_NEAR(box->bounds().center.x, away, 1e-3f);
        take(moverProbe);
    }
}

// The zone's probe is off but its collider is not, so the overlap still happens and the crate is
// told. Hearing is decided separately for each side.
TEST_F(TriggerTest, OnlyEnabledBehavioursHear) {
    zoneProbe->setEnabled(false);
    place(0);
    EXPECT_TRUE(zoneProbe->events.empty());
    EXPECT_EQ(take(moverProbe), Events{"enter:zone"});
}

// Both added boxes overlap the zone and have no body. Neither the solid one nor the trigger may
// produce an event; the kinematic crate stays at -5, out of reach.
TEST_F(TriggerTest, TwoStaticVolumesNeverReport) {
    GameObject* other = box("static", {0.5f, 0, 0}, {1, 1, 1});
    PhysProbe* p = probe(other);
    GameObject* otherTrigger = box("staticTrigger", {-0.5f, 0, 0}, {1, 1, 1}, 0, true);
    PhysProbe* q = probe(otherTrigger);
    steps(3);
    EXPECT_TRUE(zoneProbe->events.empty());
    EXPECT_TRUE(p->events.empty());
    EXPECT_TRUE(q->events.empty());
}

// The player has no rigid body, yet its mover sets off the zone, unlike the static volumes above.
// With its centre raised by 1 the capsule is level with the zone, and 30 moves of 0.1 take it from
// -3 to the middle.
TEST_F(TriggerTest, CharacterMoverSetsOffTriggers) {
    GameObject* player = object("player", {-3, -1, 0});
    auto* m = tw.add<platform::CharacterMover>(player);
    m->center = {0, 1, 0};
    PhysProbe* p = probe(player);
    steps();
    for (int i = 0; i < 30; ++i) {
        m->move({0.1f, 0, 0});
        steps();
    }
    // A single enter over many small moves: the overlap must be kept from step to step and not be
    // reported anew with each move.
    EXPECT_EQ(p->count("enter:zone"), 1);
    EXPECT_GT(p->count("stay:zone"), 0);
    EXPECT_EQ(zoneProbe->count("enter:player"), 1);
    // Disabled, the mover leaves the trigger without an exit; enabled again it re-enters.
    m->setEnabled(false);
    steps();
    EXPECT_EQ(zoneProbe->count("exit:player"), 0);
    m->setEnabled(true);
    steps();
    EXPECT_EQ(zoneProbe->count("enter:player"), 2);
}

// Switches off whatever enters its trigger.
class Switcher : public platform::Behaviour {
    SL_TYPE(Switcher)
  public:
    // Runs in the middle of event delivery, so the pair can end between the call to one side and
    // the call to the other.
    void onTriggerEnter(platform::Collider& other) override { other.setEnabled(false); }
};
void Switcher::describe(platform::TypeBuilder&) {}
SL_REGISTER(Switcher)

TEST_F(TriggerTest, HitBoxOnAMoversObjectSetsOffTriggersToo) {
    GameObject* player = object("player", {-3, -1, 0});
    auto* m = tw.add<platform::CharacterMover>(player);
    m->center = {0, 1, 0};
    // The box stands around the same centre as the mover's capsule, so both reach the zone on the
    // same walk.
    auto* hitBox = tw.add<platform::BoxCollider>(player);
    hitBox->center = {0, 1, 0};
    hitBox->size = {0.5f, 1.8f, 0.5f};
    steps();
    for (int i = 0; i < 30; ++i) {
        m->move({0.1f, 0, 0});
        steps();
    }
    // One enter per collider of the player: the capsule and the hit box.
    EXPECT_EQ(zoneProbe->count("enter:player"), 2);
}

// The zone's probe still logs the enter, because disabling the crate's collider does not take back
// what its own object is being told.
TEST_F(TriggerTest, PairEndedByAHandlerIsNotDeliveredFurther) {
    // The zone hears first (created first); its handler disables the crate's collider, so
    // the crate never hears of an overlap that has already ended.
    tw.add<Switcher>(zone);
    place(0);
    EXPECT_EQ(take(zoneProbe), Events{"enter:crate"});
    EXPECT_TRUE(take(moverProbe).empty());
    // Further steps must bring neither a stay nor an exit for the pair that was cut off.
    steps(2);
    EXPECT_TRUE(take(zoneProbe).empty());
}

// The ball covers 40 / 60 = 0.67 per step, while the wall is 0.3 thick. From 2.67 it would be at
// 3.33 one step later, clear of the wall on both occasions, so only a test along its path can find
// the hit.
class CollisionTest : public PhysicsFixture {
  protected:
    GameObject* wall = nullptr;
    GameObject* ball = nullptr;
    PhysProbe* wallProbe = nullptr;
    PhysProbe* ballProbe = nullptr;
    platform::RigidBody* rb = nullptr;

    void SetUp() override {
        wall = box("wall", {3, 0, 0}, {0.3f, 4, 4});
        wallProbe = probe(wall);
        ball = object("ball", {0, 0, 0});
        tw.add<platform::SphereCollider>(ball)->radius = 0.05f;
        rb = body(ball, false, false);
        ballProbe = probe(ball);
        rb->setVelocity({40, 0, 0});  // well over the wall's thickness per step
    }
};

// Both sides describe the same impact from their own point of view: collider and rigidBody name
// the other party, and relative velocity and normal change sign between the two reports.
TEST_F(CollisionTest, FastSmallBodyHittingAWallReportsOnceOnBothSides) {
    steps(60);
    EXPECT_EQ(wallProbe->events, std::vector<std::string>{"hit:ball"});
    EXPECT_EQ(ballProbe->events, std::vector<std::string>{"hit:wall"});
    EXPECT_LT(ball->transform().position().x, 3.0f);
    ASSERT_EQ(ballProbe->collisions.size(), 1u);
    const platform::Collision& c = ballProbe->collisions[0];
    EXPECT_EQ(c.collider, wall->getComponent<platform::BoxCollider>());
    // The wall is static, so the ball is given no body for it.
    EXPECT_EQ(c.rigidBody, nullptr);
    // The receiver's velocity minus the other's: 40 - 0 for the ball, and 0 - 40 for the wall
    // further down.
    EXPECT_NEAR(c.relativeVelocity.x, 40.0f, 1e-3f);
    ASSERT_GT(c.contactCount, 0);
    EXPECT_NEAR(c.contacts[0].normal.x, -1.0f, 1e-3f);  // away from the wall, towards the ball
    const platform::Collision& w = wallProbe->collisions[0];
    EXPECT_EQ(w.rigidBody, rb);
    EXPECT_NEAR(w.relativeVelocity.x, -40.0f, 1e-3f);
    EXPECT_NEAR(w.contacts[0].normal.x, 1.0f, 1e-3f);
}

// The pair is registered with the ball first and queried with the wall first, since the order must
// not matter.
TEST_F(CollisionTest, IgnoredPairPassesThroughSilently) {
    Physics::ignoreCollision(*ball->getComponent<platform::SphereCollider>(),
                             *wall->getComponent<platform::BoxCollider>());
    EXPECT_TRUE(Physics::isIgnoringCollision(*wall->getComponent<platform::BoxCollider>(),
                                             *ball->getComponent<platform::SphereCollider>()));
    steps(30);
    // At 0.67 per step the ball gets to about 20 in 30 steps, far beyond the wall at 3.
    EXPECT_GT(ball->transform().position().x, 5.0f);
    EXPECT_TRUE(wallProbe->events.empty());
    EXPECT_TRUE(ballProbe->events.empty());
}

// Here the pair is ignored only once the ball is lying on the floor, so a contact that already
// exists has to be dropped.
TEST_F(CollisionTest, IgnoringAPairInContactLetsGo) {
    // Stops the shot at the wall that SetUp prepared, so that the ball just falls.
    rb->setVelocity({0, 0, 0});
    rb->useGravity = true;
    GameObject* floor = box("floor", {0, -1, 0}, {10, 1, 10});
    PhysProbe* floorProbe = probe(floor);
    steps(60);
    ASSERT_EQ(floorProbe->count("hit:ball"), 1);
    float restY = ball->transform().position().y;
    // The floor's top is at -1 + 0.5 = -0.5, and the ball's radius of 0.05 puts its centre at
    // -0.45.
    EXPECT_NEAR(restY, -0.45f, 0.02f);
    Physics::ignoreCollision(*ball->getComponent<platform::SphereCollider>(),
                             *floor->getComponent<platform::BoxCollider>());
    steps(30);
    // Half a second of free fall is over 1.2 m. A ball still held by the old contact, or left
    // asleep on it, would not get past this mark.
    EXPECT_LT(ball->transform().position().y, restY - 0.5f);
    EXPECT_EQ(floorProbe->count("hit:ball"), 1);
}

// The layers are set after the colliders were made, so existing shapes must follow the change. The
// matrix is queried in reverse order because it has to be symmetric.
TEST_F(CollisionTest, LayerMatrixStopsCollisions) {
    ball->setLayer(9);
    wall->setLayer(10);
    Physics::ignoreLayerCollision(9, 10);
    EXPECT_FALSE(Physics::layersCollide(10, 9));
    steps(30);
    EXPECT_GT(ball->transform().position().x, 5.0f);
    EXPECT_TRUE(wallProbe->events.empty());
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Needs nothing beyond the base fixture, as each test sets up its own bodies.
class RidingTriggerTest : public PhysicsFixture {};

// The slab is solid and static, so the pair can be reported only because the sensor is a trigger
// on a moving body. The sensor needs several steps to cross, at about 0.13 each, yet each side
// must count one enter and one exit.
TEST_F(RidingTriggerTest, TriggerOnAFallingBodyMovesWithIt) {
    GameObject* slab = box("slab", {0, 0, 0}, {4, 0.5f, 4});
    PhysProbe* slabProbe = probe(slab);
    GameObject* drop = object("drop", {0, 3, 0});
    auto* sensor = tw.add<platform::SphereCollider>(drop);
    sensor->radius = 0.3f;
    sensor->isTrigger = true;
    platform::RigidBody* rb = body(drop);
    PhysProbe* dropProbe = probe(drop);
    steps();
    EXPECT_EQ(sensor->attachedRigidBody(), rb);
    steps(120);  // falls through the slab: a trigger does not land
    // Two seconds of unhindered fall lead far below this; a landing on the slab would stop the
    // drop above 0.
    EXPECT_LT(drop->transform().position().y, -3.0f);
    EXPECT_EQ(slabProbe->count("enter:drop"), 1);
    EXPECT_EQ(slabProbe->count("exit:drop"), 1);
    EXPECT_EQ(dropProbe->count("enter:slab"), 1);
    EXPECT_EQ(dropProbe->count("exit:slab"), 1);
}

// A dynamic body normally writes its pose to the transform. A position set from outside has to win
// over the simulated one, while the speed built up before carries on.
TEST_F(RidingTriggerTest, TeleportedDynamicBodyCarriesOnFromItsNewPlace) {
    GameObject* crate = box("crate", {0, 0, 0}, {1, 1, 1});
    platform::RigidBody* rb = body(crate);
    steps(30);
    float vy = rb->velocity().y;
    crate->transform().setPosition({10, 50, 0});
    steps();
    EXPECT_NEAR(crate->transform().position().x, 10.0f, 1e-4f);
    EXPECT_LT(crate->transform().position().y, 50.0f);
    // At about 5 units per second one step costs less than 0.1, so the crate must still be just
    // under 50.
    EXPECT_GT(crate->transform().position().y, 49.0f);
    EXPECT_LT(rb->velocity().y, vy);  // velocity kept through the teleport
}

TEST_F(RidingTriggerTest, ChildTriggerOfAKinematicBodyMovedByItsTransformStaysWithIt) {
    GameObject* wall = box("wall", {5, 1, 0}, {1, 2, 1});
    PhysProbe* wallProbe = probe(wall);
    GameObject* carrier = object("carrier", {0, 1, 0});
    body(carrier, /*kinematic=*/true, /*gravity=*/false);
    GameObject* sensorObject = object("sensor", {0, 1, 0});
    sensorObject->transform().setParent(&carrier->transform(), true);
    sensorObject->transform().setLocalPosition({1, 0, 0});
    auto* sensor = tw.add<platform::BoxCollider>(sensorObject);
    sensor->size = {0.5f, 0.5f, 0.5f};
    sensor->isTrigger = true;
    steps(5);
    EXPECT_EQ(wallProbe->count("enter:sensor"), 0);
    // Carried next to the wall through the transform, then left there.
    carrier->transform().setPosition({3.5f, 1, 0});
    // The jump of 3.5 happens within one step, which as a speed would be 210 units per second. If
    // any of it lasted into the following steps, the sensor would shoot through the wall and log
    // an exit.
    steps(30);
    EXPECT_EQ(wallProbe->count("enter:sensor"), 1) << "the sensor did not arrive with its carrier";
    EXPECT_EQ(wallProbe->count("exit:sensor"), 0) << "the sensor drifted away from its carrier";
    // Its world place is its carrier's plus its own offset.
    EXPECT_NEAR(sensorObject->transform().position().x, 4.5f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
