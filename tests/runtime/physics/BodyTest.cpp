// Rigid bodies, the fixed joint, scene data and determinism.
#include <cstring>

#include "Fixture.h"

namespace physics_test {
namespace {

using platform::ForceMode;
using platform::GameObject;
using platform::RigidBody;
using platform::Vec3;

// Steps a simulated world and checks what rigid bodies, joints, child colliders and loaded scene
// data do in it. A typical test builds objects with the fixture's box, object and body helpers,
// calls steps() so the simulation takes them up, changes something, steps again and reads
// transforms or velocities. The expected numbers rest on 60 steps to the second. The steps()
// between setup, action and check are therefore part of each scenario, not padding. The scene and
// determinism tests create their own TestWorld instead of using the fixture, and the determinism
// test compares two such worlds built one after the other.
class BodyTest : public PhysicsFixture {};

// One row of the force table: the unit of amount depends on mode, while velocity is the result
// expected from a body that starts at rest.
struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 amount;
    Vec3 velocity;  // after one step, mass 2, no gravity
};

// With mass 2 and a step of 1/60 s, the impulse gives 2 / 2 = 1, the velocity change gives 2 as it
// stands, the force gives 120 / 2 / 60 = 1 and the acceleration gives 60 / 60 = 1.
TEST_F(BodyTest, ForceModesChangeVelocityAsDocumented) {
    const ForceCase cases[] = {
        {"impulse divides by mass", ForceMode::Impulse, {2, 0, 0}, {1, 0, 0}},
        {"velocity change ignores mass", ForceMode::VelocityChange, {0, 2, 0}, {0, 2, 0}},
        {"force acts over the step", ForceMode::Force, {0, 0, 120}, {0, 0, 1}},
        {"acceleration acts over the step, mass aside",
         ForceMode::Acceleration,
         {60, 0, 0},
         {1, 0, 0}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = box(c.name, {0, 0, 0}, {1, 1, 1});
        RigidBody* rb = body(go, false, false);
        // A mass other than 1 is needed here: with mass 1 the modes that divide by mass could not
        // be told from those that ignore it.
        rb->mass = 2;
        steps();
        rb->addForce(c.amount, c.mode);
        steps();
        // The distance between the vectors also catches speed that leaks into an axis that was not
        // pushed.
        EXPECT_LT(Vec3::distance(rb->velocity(), c.velocity), 1e-4f)
            << rb->velocity().x << " " << rb->velocity().y;
        // Every row puts its box at the origin, so one left behind would overlap the next and
        // disturb its velocity.
        platform::destroy(go);
    }
}

// One crate goes through three phases in a row: free fall, held as kinematic and released, then
// pushed with some axes frozen. Each phase starts from the state the previous one left, so their
// order matters.
TEST_F(BodyTest, GravityKinematicSwitchAndFreezes) {
    GameObject* go = box("crate", {0, 10, 0}, {1, 1, 1});
    RigidBody* rb = body(go);
    steps(30);  // half a second of free fall
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);
    // Half a second of fall covers about 1.2 m, which takes the crate from 10 to roughly 8.7.
    EXPECT_LT(go->transform().position().y, 9.0f);
    // Made kinematic it stays put; dynamic again it falls from rest.
    rb->isKinematic = true;
    steps();
    // The height is read one step after the switch, so the comparison below covers only steps
    // taken as a kinematic body. It is exact because a held body must not creep at all.
    float heldAt = go->transform().position().y;
    steps(30);
    EXPECT_EQ(go->transform().position().y, heldAt);
    rb->isKinematic = false;
    steps(2);
    EXPECT_LT(go->transform().position().y, heldAt);
    // Two steps from rest give about -0.33. Had the crate resumed its earlier fall of about -4.9,
    // this limit would catch it.
    EXPECT_GT(rb->velocity().y, -1.0f);
    // Frozen axes do not move however the body is pushed.
    rb->useGravity = false;
    rb->constraints = platform::kFreezePositionX | platform::kFreezeRotation;
    steps();
    // Taken after a step with the constraints in place, so that x is compared with a position the
    // frozen body already had.
    float x = go->transform().position().x;
    rb->addForce({5, 0, 3}, ForceMode::VelocityChange);
    rb->addTorque({10, 10, 10}, ForceMode::VelocityChange);
    steps(10);
    EXPECT_EQ(go->transform().position().x, x);
    // The free axis shows that the push did arrive: 3 units per second over 10 steps is 0.5.
    // Without this check a body that ignored all forces would pass too.
    EXPECT_GT(go->transform().position().z, 0.4f);
    EXPECT_TRUE(go->transform().rotation() == platform::Quat::identity());
}

// The pusher moves 0.05 per step, which is 3 units per second, and ends at 0.05 * 59 = 2.95. Both
// boxes are 1 wide, so it meets the crate at x = 1 and has to drive it ahead from there.
TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    box("ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject* crate = box("crate", {2, 0.5f, 0}, {1, 1, 1});
    body(crate);
    GameObject* pusher = box("pusher", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* k = body(pusher, true);
    // Lets the crate settle on the ground before the pusher sets off.
    steps(10);
    for (int i = 0; i < 60; ++i) {
        pusher->transform().setPosition({0.05f * i, 0.5f, 0});
        steps();
    }
    EXPECT_NEAR(pusher->transform().position().x, 2.95f, 1e-5f);
    // The crate started at 2, so passing 3.3 takes a real shove. Boxes that just touch would put
    // it near 3.95, and the limit leaves room for contact softness.
    EXPECT_GT(crate->transform().position().x, 3.3f);  // shoved along ahead of it
    EXPECT_NEAR(k->velocity().x, 3.0f, 0.05f);         // kinematic velocity from its motion
    // movePosition takes it there during the next step.
    k->movePosition({-5, 0.5f, 0});
    steps();
    // The whole distance is covered in a single step, however far the target is.
    EXPECT_NEAR(pusher->transform().position().x, -5.0f, 1e-5f);
}

TEST_F(BodyTest, RestingBodyFallsAsleepAndWakes) {
    box("ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject* crate = box("crate", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* rb = body(crate);
    // More than three seconds without disturbance, long enough for the crate to be put to sleep.
    steps(200);
    EXPECT_TRUE(rb->isSleeping());
    rb->wakeUp();
    // Checked before any further step, because wakeUp has to take effect at once; a later step
    // could let the crate doze off again.
    EXPECT_FALSE(rb->isSleeping());
    rb->addForce({0, 5, 0}, ForceMode::VelocityChange);
    steps(5);
    // Five steps at 5 units per second, less gravity, lift the crate from 0.5 to almost 0.9, so
    // the woken body really is simulated again.
    EXPECT_GT(crate->transform().position().y, 0.7f);
}

// The crate stands 1.2 from its holder with a gap between the boxes, so the joint alone can move
// it. It has to follow in both directions and keep that distance, then stay behind once
// connectedBody is cleared.
TEST_F(BodyTest, FixedJointHoldsUntilReleased) {
    box("ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject* owner = box("player", {0, 1, 0}, {0.5f, 2, 0.5f});
    body(owner, true);
    auto* joint = tw.add<platform::FixedJoint>(owner);
    GameObject* crate = box("crate", {1.2f, 0.5f, 0}, {1, 1, 1});
    RigidBody* crateBody = body(crate);
    steps(10);
    // Connecting only after both have settled makes the offset of that moment the one to keep.
    joint->connectedBody = crateBody;
    for (int i = 1; i <= 60; ++i) {
        owner->transform().setPosition({0.02f * i, 1, 0});
        steps();
    }
    // The holder has walked 0.02 * 60 = 1.2, and the crate must have gained the same on top of its
    // starting 1.2.
    EXPECT_NEAR(crate->transform().position().x, 1.2f + 1.2f, 0.05f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    // Walking back pulls it too.
    for (int i = 59; i >= 30; --i) {
        owner->transform().setPosition({0.02f * i, 1, 0});
        steps();
    }
    EXPECT_NEAR(crate->transform().position().x, 1.2f + 0.6f, 0.05f);
    steps(30);  // standing still, the crate comes to rest with its holder
    joint->connectedBody = nullptr;
    steps();
    // Read one step after the release and after the crate has come to rest, so neither leftover
    // speed nor the joint's last pull counts as movement in the check below.
    float releasedAt = crate->transform().position().x;
    for (int i = 29; i >= 0; --i) {
        owner->transform().setPosition({0.02f * i, 1, 0});
        steps();
    }
    EXPECT_NEAR(crate->transform().position().x, releasedAt, 0.02f);
}

// The same 40 moves of 0.025, one unit in total, are made twice: first with the crate held, then
// with it released. Only the joint differs, so it must be what lets the mover through.
TEST_F(BodyTest, HeldCrateDoesNotBlockItsHoldersMover) {
    // A player walking into the crate it holds pushes it instead of stopping at it.
    box("ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject* player = object("player", {0, 0, 0});
    auto* m = tw.add<platform::CharacterMover>(player);
    m->center = {0, 1, 0};
    body(player, true);
    auto* joint = tw.add<platform::FixedJoint>(player);
    GameObject* crate = box("crate", {1.0f, 0.5f, 0}, {0.9f, 0.9f, 0.9f});
    RigidBody* crateBody = body(crate);
    steps(5);
    joint->connectedBody = crateBody;
    steps();
    for (int i = 0; i < 40; ++i) {
        m->move({0.025f, 0, 0});
        steps();
    }
    // The tight tolerance shows that the mover lost none of its way to the crate, which a blocked
    // or sliding move would have cost it.
    EXPECT_NEAR(player->transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(crate->transform().position().x, 2.0f, 0.05f);
    // Let go: the mover is blocked by it again.
    joint->connectedBody = nullptr;
    steps();
    for (int i = 0; i < 40; ++i) {
        m->move({0.025f, 0, 0});
        steps();
    }
    // Unblocked, the second walk would take the player to 2.0, right into the crate's centre.
    // Staying more than 0.9 short of it means the mover stopped at the crate's side.
    EXPECT_LT(player->transform().position().x, crate->transform().position().x - 0.9f);
}

TEST_F(BodyTest, PooledObjectComesBackAfreshWhereItIsPut) {
    // Pooled projectiles are deactivated and handed out again from another place.
    GameObject* ground = box("ground", {0, -0.5f, 0}, {40, 1, 10});
    PhysProbe* groundProbe = probe(ground);
    GameObject* shot = object("shot", {0, 5, 0});
    tw.add<platform::SphereCollider>(shot)->radius = 0.1f;
    RigidBody* rb = body(shot);
    steps(30);
    // The shot must be falling fast before it is switched off; otherwise the zero velocity
    // expected after reactivation would prove nothing.
    ASSERT_LT(rb->velocity().y, -3.0f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        shot->setActive(false);
        steps(2);
        // The new place is set while the object is inactive, so activation has to pick up this
        // position and not the one where the shot was last simulated.
        shot->transform().setPosition({3.0f * round, 2, 0});
        shot->setActive(true);
        // Read before any step, so activation itself has to clear the old velocity.
        EXPECT_EQ(rb->velocity().y, 0.0f);
        steps();
        EXPECT_NEAR(shot->transform().position().x, 3.0f * round, 1e-5f);
        // From rest one step drops the shot by only about 0.003. With the first fall's speed of
        // about 4.9 it would drop 0.08 and miss this limit.
        EXPECT_GT(shot->transform().position().y, 1.95f);
        steps(90);
        EXPECT_NEAR(shot->transform().position().y, 0.1f, 0.02f);  // landed
        // One landing per round: a reused object must report a new hit each time, and neither
        // switching it off nor moving it may add another.
        EXPECT_EQ(groundProbe->count("hit:shot"), round + 1);
    }
}

// The root has a body but no collider of its own, and the child has a collider but no body. The
// collider must find the body up the hierarchy, ride along with it, and turn static as soon as
// that body is disabled.
TEST_F(BodyTest, ColliderOnAChildBelongsToTheParentsBody) {
    GameObject* root = object("root", {0, 5, 0});
    RigidBody* rb = body(root);
    GameObject* child = object("part", {0, 5, 0});
    child->transform().setParent(&root->transform());
    child->transform().setLocalPosition({1, 0, 0});
    auto* c = tw.add<platform::BoxCollider>(child);
    steps();
    EXPECT_EQ(c->attachedRigidBody(), rb);
    steps(20);
    EXPECT_LT(root->transform().position().y, 4.9f);
    EXPECT_NEAR(child->transform().position().x, 1.0f, 1e-3f);
    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({1, 10, 0}, {0, -1, 0}, hit));
    // A hit names the object that owns the collider, while the body comes from its parent, so the
    // two differ here.
    EXPECT_EQ(hit.gameObject(), child);
    EXPECT_EQ(hit.rigidBody(), rb);
    // Without the body the collider stays where it is, static.
    rb->setEnabled(false);
    // No step comes in between: the link to the body has to be gone right after setEnabled(false).
    EXPECT_EQ(c->attachedRigidBody(), nullptr);
    float y = child->transform().position().y;
    steps(10);
    EXPECT_EQ(child->transform().position().y, y);
    ASSERT_TRUE(platform::Physics::raycast({1, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject(), child);
}

// Loads one object for each kind of physics component and reads the fields back, then copies the
// stone and launches the copy.
TEST(PhysicsScene, SceneFieldsAndInstantiatedCopies) {
    testing_support::TestWorld tw;
    const char* scene = R"({"version":1,"objects":[
        {"id":"ground","name":"Ground","transform":{"position":[0,-0.5,0]},
         "components":[{"type":"BoxCollider","fields":{"size":[20,1,20]}}]},
        {"id":"stone","name":"Stone","transform":{"position":[0,3,0]},
         "components":[{"type":"SphereCollider","fields":{"radius":0.25}},
                       {"type":"RigidBody","fields":{"mass":3,"drag":0.1,"constraints":7}}]},
        {"id":"hero","name":"Hero","components":[
            {"type":"CharacterMover","fields":{"height":4.15,"radius":0.4,"center":[0,2.4,0],
             "stepOffset":0.2,"slopeLimit":50,"skinWidth":0.03,"gravity":[0,-9.81,0]}},
            {"type":"RigidBody","fields":{"isKinematic":true}},
            {"type":"FixedJoint","fields":{"connectedBody":{"ref":"stone","component":"RigidBody"}}}]},
        {"id":"pit","name":"Pit","components":[{"type":"MeshCollider",
            "fields":{"mesh":"triangles","vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[0,1,2]}}]},
        {"id":"zone","name":"Zone","components":[{"type":"CapsuleCollider",
            "fields":{"isTrigger":true,"radius":1,"height":3,"direction":2}}]}
    ]})";
    // Asserted rather than expected, since everything below dereferences objects that exist only
    // if the load worked.
    ASSERT_EQ(tw.load(scene), "");
    auto* mover = tw.byId("hero")->getComponent<platform::CharacterMover>();
    EXPECT_EQ(mover->height, 4.15f);
    EXPECT_EQ(mover->gravity.y, -9.81f);
    auto* rb = tw.byId("stone")->getComponent<RigidBody>();
    EXPECT_EQ(rb->mass, 3.0f);
    EXPECT_EQ(rb->constraints, 7);
    // The joint's reference is written as an object id plus a component type and must resolve to
    // the very body the stone holds, not to an equal one.
    EXPECT_EQ(tw.byId("hero")->getComponent<platform::FixedJoint>()->connectedBody.get(), rb);
    EXPECT_TRUE(tw.byId("zone")->getComponent<platform::CapsuleCollider>()->isTrigger);
    platform::Bounds b = tw.byId("zone")->getComponent<platform::CapsuleCollider>()->bounds();
    // The capsule lies along z: its half length there is 3 / 2 = 1.5, while across it only the
    // radius of 1 counts.
    EXPECT_NEAR(b.extents.z, 1.5f, 1e-3f);
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-3f);

    // A copy carries the registered fields and simulates on its own.
    GameObject* copy =
        platform::instantiate(*tw.byId("stone"), {5, 2, 0}, platform::Quat::identity());
    auto* copyBody = copy->getComponent<RigidBody>();
    EXPECT_EQ(copyBody->mass, 3.0f);
    // The copy has taken over the stone's constraints, so they are cleared before it is launched.
    copyBody->constraints = 0;
    copyBody->setVelocity({0, 7.071f, 7.071f});
    // The velocity must be readable at once, before the new body has gone through a frame.
    EXPECT_NEAR(copyBody->velocity().y, 7.071f, 1e-5f);
    tw.frames(6);
    EXPECT_GT(copy->transform().position().z, 0.5f);
    EXPECT_GT(copy->transform().position().y, 2.0f);
}

// Runs a busy little scene and returns every object's pose, bit for bit.
std::vector<float> runScene() {
    testing_support::TestWorld tw;
    GameObject* ground = tw.object("ground");
    ground->transform().setPosition({0, -0.5f, 0});
    tw.add<platform::BoxCollider>(ground)->size = {30, 1, 30};
    std::vector<GameObject*> all;
    for (int i = 0; i < 24; ++i) {
        GameObject* go = tw.object("crate");
        // Small sideways offsets and tilted starts make the falling objects collide off centre and
        // topple, which gives the solver many contacts whose order could change the outcome.
        go->transform().setPosition({0.3f * (i % 5) - 0.6f, 1.0f + 1.1f * i, 0.17f * (i % 3)});
        go->transform().setRotation(platform::Quat::euler(7.0f * i, 13.0f * i, 0));
        if (i % 2)
            tw.add<platform::BoxCollider>(go);
        else
            tw.add<platform::SphereCollider>(go);
        tw.add<RigidBody>(go);
        all.push_back(go);
    }
    GameObject* player = tw.object("player");
    player->transform().setPosition({-5, 0, 0});
    auto* m = tw.add<platform::CharacterMover>(player);
    m->center = {0, 1, 0};
    m->gravity = {0, -9.81f, 0};
    all.push_back(player);
    for (int f = 0; f < 240; ++f) {
        // The player heads for the pile, 12 units along x over the 240 frames if nothing stops it,
        // so mover and bodies can affect each other.
        m->move({0.05f, 0, 0.01f});
        tw.frame(1.0f / 60.0f);
    }
    std::vector<float> out;
    for (GameObject* go : all) {
        Vec3 p = go->transform().position();
        platform::Quat q = go->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, SameSceneSameInputSameBits) {
    std::vector<float> a = runScene();
    std::vector<float> b = runScene();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: even 0 and -0 would count as different.
    // The size check above keeps the read within both arrays.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The pile did something: not every crate is where it started.
    EXPECT_LT(a[1], 1.0f);
}

// Objects switched off are kept by the engine for their next use: while off they must be
// gone for every query and every other collider, and back on they must be found once, only
// where they were put.
TEST_F(BodyTest, SwitchedOffObjectsAreGoneUntilSwitchedOnElsewhere) {
    struct Case {
        const char* name;
        bool withBody;
        bool kinematic;
    };
    const Case cases[] = {
        {"static collider", false, false},
        {"dynamic body", true, false},
        {"kinematic body", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* zone = box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        PhysProbe* zoneProbe = probe(zone);
        GameObject* shot = object("shot", {0, 0, 0});
        tw.add<platform::SphereCollider>(shot)->radius = 0.25f;
        if (k.withBody) body(shot, k.kinematic, false);
        steps(3);
        // A collider without a body does not set off the static zone, so its count stays 0
        // throughout this test.
        ASSERT_EQ(zoneProbe->count("enter:shot"), k.withBody ? 1 : 0);
        std::vector<platform::RaycastHit> hits;
        std::vector<platform::Collider*> near;
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            const float x = 10.0f * round;
            shot->setActive(false);
            steps(4);
            // x - 10 is where the shot was last: 0 in the first round, then the place it was moved
            // to at the end of the round before. In the first round the zone is there as well, so
            // zero hits also means these queries leave triggers out.
            EXPECT_EQ(platform::Physics::raycastAll({x - 10, 5, 0}, {0, -1, 0}, hits), 0);
            EXPECT_EQ(platform::Physics::overlapSphere({x - 10, 0, 0}, 1.0f, near), 0);
            shot->transform().setPosition({x, 0, 0});
            shot->setActive(true);
            steps();
            // The old place is probed again after reactivation, since a shape left there would
            // show up only now.
            EXPECT_EQ(platform::Physics::raycastAll({x - 10, 5, 0}, {0, -1, 0}, hits), 0);
            // Exactly one hit: the shot must not be entered twice after coming back.
            ASSERT_EQ(platform::Physics::raycastAll({x, 5, 0}, {0, -1, 0}, hits), 1);
            EXPECT_EQ(hits[0].gameObject(), shot);
            EXPECT_NEAR(shot->transform().position().x, x, 1e-5f);
            if (k.withBody && !k.kinematic) {
                EXPECT_EQ(shot->getComponent<RigidBody>()->velocity().magnitude(), 0.0f);
            }
            // Back where the zone is: it reports the shot again (bodies only; a static
            // collider never meets a static trigger).
            shot->setActive(false);
            steps(2);
            shot->transform().setPosition({0, 0, 0});
            shot->setActive(true);
            steps(2);
            // The first enter came before the loop and each round adds one, so round 2 expects 3.
            // Exits lag behind, because the move out of the zone comes after this check: round 2
            // has seen only the one from round 1.
            EXPECT_EQ(zoneProbe->count("enter:shot"), k.withBody ? round + 1 : 0);
            // Switched off inside it ends without an exit; moved out it exits.
            EXPECT_EQ(zoneProbe->count("exit:shot"), k.withBody ? round - 1 : 0);
            // Moving out while active produces the exit counted in the next round and leaves the
            // shot where that round first looks for it.
            shot->transform().setPosition({x, 0, 0});
            steps(2);
        }
        platform::destroy(shot);
        platform::destroy(zone);
        steps();
    }
}

}  // namespace
}  // namespace physics_test
