// Grabbing a crate through the player's fixed joint, letting it go, and the lock that keeps
// the crate in front of the player still while it is not held.
#include "PushFixture.h"

namespace push_test {
namespace {

using platform::GameObject;
using platform::RigidBody;

enum class Ahead { Crate, PlainBody, CrateWithoutBody, Nothing };

struct GrabCase {
    const char* name;
    Ahead ahead;
    bool pullable;
    bool grounded;
    bool grabs;
    bool lockedAfter;  // what is ahead ends up kinematic
};

TEST(PushGrab, PullGrabsOnlyACrateWithinReachOnTheGround) {
    const GrabCase cases[] = {
        {"crate within reach", Ahead::Crate, true, true, true, false},
        {"airborne", Ahead::Crate, true, false, false, true},
        {"crate out of reach", Ahead::Crate, false, true, false, true},
        {"a body that is no crate", Ahead::PlainBody, false, true, false, true},
        {"a crate with no body to hold", Ahead::CrateWithoutBody, true, true, false, false},
        {"nothing ahead", Ahead::Nothing, false, true, false, false},
    };
    for (const GrabCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        PushRig rig(tw);
        rig.crateBody->isKinematic = false;
        if (c.ahead == Ahead::PlainBody) rig.crate->setTag("Untagged");
        if (c.ahead == Ahead::CrateWithoutBody) platform::destroy(rig.crateBody);
        if (c.ahead == Ahead::Nothing) rig.crate->transform().setPosition({0, 0.5f, 20});

        tw.world().setEnabled(*rig.lock, false);  // keep the lock out of this one
        GameObject* old = tw.object("old crate");
        old->transform().setPosition({3, 0.5f, 0});
        tw.add<platform::BoxCollider>(old);
        RigidBody* oldBody = tw.add<RigidBody>(old);
        rig.step();
        if (!c.grabs) {
            // Another crate is held already: a grab that fails lets it go.
            rig.joint->connectedBody = oldBody;
            rig.life->isPulling = rig.life->interactingWithObj = true;
            for (const char* f : {"pullidle", "push2", "pull2"}) rig.animator->setBool(f, true);
        }

        rig.probe();
        ASSERT_EQ(rig.life->hitobj.gameObject(), c.ahead == Ahead::Nothing ? nullptr : rig.crate);
        rig.life->ispullable = c.pullable;
        rig.life->groundedPlayer = c.grounded;
        rig.life->pull();

        EXPECT_EQ(rig.life->isPulling, c.grabs);
        EXPECT_EQ(rig.life->interactingWithObj, c.grabs);
        EXPECT_EQ(rig.flag("pullidle"), c.grabs);
        EXPECT_FALSE(rig.flag("push2"));
        EXPECT_FALSE(rig.flag("pull2"));
        EXPECT_EQ(rig.joint->connectedBody.get(), c.grabs ? rig.crateBody : nullptr);
        if (RigidBody* body = rig.crate->getComponent<RigidBody>()) {
            EXPECT_EQ(body->isKinematic, c.lockedAfter);
        }
    }
}

TEST(PushGrab, HeldCrateFollowsThePlayerAndStaysOnceLetGo) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.step(5);
    ASSERT_TRUE(rig.crateBody->isKinematic);
    rig.probe();
    rig.life->ispullable = true;
    rig.life->pull();
    ASSERT_FALSE(rig.crateBody->isKinematic);

    const float gap = rig.crateZ() - rig.playerZ();
    rig.walk(0.01f, 40);  // push it 0.4 along the lane
    EXPECT_NEAR(rig.crateZ() - rig.playerZ(), gap, 0.02f);
    EXPECT_NEAR(rig.crateZ(), 1.9f, 0.02f);
    EXPECT_FALSE(rig.crateBody->isKinematic);  // the lock leaves a held crate alone
    rig.walk(-0.01f, 60);                      // and pull it back 0.6
    EXPECT_NEAR(rig.crateZ() - rig.playerZ(), gap, 0.02f);
    EXPECT_TRUE(rig.flag("pull2"));

    rig.life->pulloff();
    EXPECT_FALSE(rig.joint->connectedBody);
    EXPECT_FALSE(rig.life->isPulling);
    EXPECT_FALSE(rig.life->interactingWithObj);
    for (const char* f : {"pullidle", "push2", "pull2"}) EXPECT_FALSE(rig.flag(f)) << f;
    // Still in front of the player: locked again at the next physics step.
    EXPECT_FALSE(rig.crateBody->isKinematic);
    rig.step();
    EXPECT_TRUE(rig.crateBody->isKinematic);

    const float left = rig.crateZ();
    rig.walk(-0.01f, 30);
    EXPECT_NEAR(rig.crateZ(), left, 1e-4f);
}

TEST(PushGrab, LockKeepsOnlyAnUnheldCrateAheadStill) {
    struct Case {
        const char* name;
        const char* tag;
        bool holding;
        bool kinematic;
    };
    const Case cases[] = {
        {"crate, not held", "box", false, true},
        {"crate, held", "box", true, false},
        {"some other body", "Untagged", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        PushRig rig(tw);
        rig.crate->setTag(c.tag);
        rig.crateBody->isKinematic = false;
        rig.life->interactingWithObj = c.holding;
        rig.step(3);
        EXPECT_EQ(rig.crateBody->isKinematic, c.kinematic);
        EXPECT_EQ(rig.lock->lastBox.get(), rig.crate);
        EXPECT_EQ(rig.lock->cachedRb.get(), c.tag == std::string("box") ? rig.crateBody : nullptr);
    }
}

TEST(PushGrab, WalkingIntoALockedCrateDoesNotShoveIt) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.step(2);
    rig.walk(0.02f, 60);  // well into where the crate stands
    EXPECT_NEAR(rig.crateZ(), 1.5f, 1e-4f);
    EXPECT_TRUE(rig.crateBody->isKinematic);
}

TEST(PushGrab, LockForgetsACrateOutOfSight) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.step(2);
    ASSERT_EQ(rig.lock->lastBox.get(), rig.crate);
    rig.face(180);  // the ray now looks down the empty lane
    rig.step(2);
    EXPECT_FALSE(rig.lock->lastBox);
    EXPECT_FALSE(rig.lock->cachedRb);
    // No longer watched, so a release elsewhere does not touch it.
    rig.crateBody->isKinematic = false;
    rig.step(2);
    EXPECT_FALSE(rig.crateBody->isKinematic);
}

TEST(PushGrab, UnparentDetachesTheObjectAheadWhereItStands) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    GameObject* shelf = tw.object("shelf");
    shelf->transform().setPosition({0, 0, 1});
    rig.crate->transform().setParent(&shelf->transform(), true);
    rig.step();
    rig.probe();
    ASSERT_EQ(rig.life->hitobj.gameObject(), rig.crate);
    const platform::Vec3 at = rig.crate->transform().position();
    rig.life->unparentPushObj();
    EXPECT_EQ(rig.crate->transform().parent(), nullptr);
    EXPECT_LT(platform::Vec3::distance(rig.crate->transform().position(), at), 1e-5f);

    // With nothing ahead there is nothing to detach.
    rig.crate->transform().setParent(&shelf->transform(), true);
    rig.life->hitobj = {};
    rig.life->unparentPushObj();
    EXPECT_EQ(rig.crate->transform().parent(), &shelf->transform());
}

}  // namespace
}  // namespace push_test
