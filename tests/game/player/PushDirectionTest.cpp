// Telling a push from a pull: facing against the way the player moves along the lane, the
// animator flags that follow, and the push pose the crate ray allows.
#include "PushFixture.h"

namespace push_test {
namespace {

using platform::GameObject;

struct DirectionCase {
    const char* name;
    float yaw;
    float dz;  // per step, three steps
    bool moving;
    bool holding;
    bool jumping;
    // what the detectors end up with
    bool facingForward, facingBackward, movingForward, movingBackward;
    bool push2, pull2, interacting, isPushing;
};

TEST(PushDirection, FacingAndMotionDecidePushOrPull) {
    const DirectionCase cases[] = {
        {"walking into the crate ahead", 0, 0.01f, true, true, false,  //
         true, false, true, false, true, false, true, true},
        {"walking away from the crate ahead", 0, -0.01f, true, true, false,  //
         true, false, false, true, false, true, true, false},
        {"standing still with a crate", 0, 0, false, true, false,  //
         true, false, false, false, false, false, false, false},
        {"displaced without movement input", 0, 0.01f, false, true, false,  //
         true, false, false, false, false, false, false, false},
        {"facing back, walking into the crate behind", 180, -0.01f, true, true, false,  //
         false, true, false, true, true, false, true, true},
        {"facing back, walking away from it", 180, 0.01f, true, true, false,  //
         false, true, true, false, false, true, true, false},
        {"turned off the lane but facing forward", 300, 0.01f, true, true, false,  //
         true, false, true, false, true, false, true, false},
        {"turned off the lane, facing back", 120, 0.01f, true, true, false,  //
         false, true, true, false, false, true, true, false},
        {"nothing held", 0, 0.01f, true, false, false,  //
         true, false, true, false, false, false, false, false},
        {"jumping into a held crate", 0, 0.01f, true, true, true,  //
         true, false, true, false, true, false, true, false},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        PushRig rig(tw);
        // A second crate behind the player, for the cases that face back.
        GameObject* behind = tw.object("crate behind");
        behind->setTag("box");
        behind->transform().setPosition({0, 0.5f, -1.5f});
        tw.add<platform::BoxCollider>(behind);
        tw.add<platform::RigidBody>(behind)->isKinematic = true;

        rig.face(c.yaw);
        rig.life->interactingWithObj = c.holding;
        rig.life->isJumping = c.jumping;
        rig.step();
        rig.walk(c.dz, 3, c.moving);

        EXPECT_EQ(rig.direction->facingForward, c.facingForward);
        EXPECT_EQ(rig.direction->facingBackward, c.facingBackward);
        EXPECT_EQ(rig.direction->movingForward, c.movingForward);
        EXPECT_EQ(rig.direction->movingBackward, c.movingBackward);
        EXPECT_EQ(rig.flag("push2"), c.push2);
        EXPECT_EQ(rig.flag("pull2"), c.pull2);
        EXPECT_EQ(rig.direction->isInteracting, c.interacting);
        EXPECT_EQ(rig.life->isPushing, c.isPushing);
    }
}

TEST(PushDirection, FacingBoundariesCountAsBackward) {
    struct Case {
        float yaw;
        bool forward, backward;
    };
    const Case cases[] = {
        {0, true, false},      {45, true, false},  {89.9f, true, false},  {90, false, true},
        {135, false, true},    {180, false, true}, {269.9f, false, true}, {270, false, true},
        {270.1f, true, false}, {360, true, false},
    };
    testing_support::TestWorld tw;
    PushRig rig(tw);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        // Start from the opposite facing so both flags must be written.
        rig.direction->facingForward = !c.forward;
        rig.direction->facingBackward = !c.backward;
        rig.direction->FaceDirection(c.yaw);
        EXPECT_EQ(rig.direction->facingForward, c.forward);
        EXPECT_EQ(rig.direction->facingBackward, c.backward);
    }
    // A yaw outside 0..360 matches neither range and leaves the facing alone.
    rig.direction->facingForward = true;
    rig.direction->facingBackward = false;
    rig.direction->FaceDirection(-10);
    EXPECT_TRUE(rig.direction->facingForward);
    EXPECT_FALSE(rig.direction->facingBackward);
}

TEST(PushDirection, StandingStepWithInputKeepsTheLastDirection) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.startPushing();
    ASSERT_TRUE(rig.flag("push2"));
    // Input held but the body did not move this step (blocked, say): still pushing.
    rig.life->isMoving = true;
    rig.step();
    EXPECT_TRUE(rig.direction->movingForward);
    EXPECT_TRUE(rig.flag("push2"));
    EXPECT_TRUE(rig.direction->isInteracting);
    // Input let go: the direction is forgotten and the flags drop.
    rig.life->isMoving = false;
    rig.step();
    EXPECT_FALSE(rig.direction->movingForward);
    EXPECT_FALSE(rig.flag("push2"));
    EXPECT_FALSE(rig.flag("pull2"));
    EXPECT_FALSE(rig.direction->isInteracting);
}

TEST(PushDirection, PushPoseNeedsAHeldCrateWithinReachAhead) {
    struct Case {
        const char* name;
        float crateZ;
        const char* tag;
        bool seen;  // by the crate ray
        bool isPushing;
    };
    const Case cases[] = {
        {"crate close ahead", 1.5f, "box", true, true},
        // the ray (3 long) still sees it, but its centre is beyond distThreshole
        {"crate far ahead", 2.5f, "box", true, false},
        {"something else ahead", 1.5f, "Untagged", true, false},
        {"nothing in sight", 8.0f, "box", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        PushRig rig(tw, c.crateZ);
        rig.crate->setTag(c.tag);
        rig.startPushing(3);
        ASSERT_TRUE(rig.flag("push2"));  // the direction alone says push
        EXPECT_EQ(rig.life->isPushing, c.isPushing);
        EXPECT_EQ(rig.detector->lastHitObject.get(), c.seen ? rig.crate : nullptr);
        EXPECT_EQ(rig.detector->cachedRb.get(),
                  c.seen && std::string(c.tag) == "box" ? rig.crateBody : nullptr);
    }
}

TEST(PushDirection, CrateWhoseBodyGoesAwayStopsThePush) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.startPushing();
    ASSERT_TRUE(rig.life->isPushing);
    // The body remembered for the crate goes away with it: no push, no stale reference.
    platform::destroy(rig.crateBody);
    rig.walk(0.01f, 1);
    EXPECT_FALSE(rig.detector->cachedRb);
    EXPECT_FALSE(rig.life->isPushing);
}

}  // namespace
}  // namespace push_test
