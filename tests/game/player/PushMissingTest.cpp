// A player set up without some of the crate code's collaborators: nothing crashes, the
// detectors say once what is missing, and the operations skip what they cannot do.
#include "PushFixture.h"
#include "game/player/pushPullSoundManager.h"
#include "game/player/pushableObj.h"

namespace push_test {
namespace {

using platform::GameObject;

// Each log line adds 0 or 1, however often the fragment occurs in it, so a result of 1 over many
// frames means the message was written once and not once per frame.
int countLines(const testing_support::TestWorld& tw, std::string_view fragment) {
    int n = 0;
    for (const auto& l : tw.logLines()) n += l.find(fragment) != std::string::npos;
    return n;
}

// The object carries the "Player" tag but has no Life component, so Life::inst stays empty and the
// three crate components have no controller to read or write.
TEST(PushMissing, DetectorsWithoutAPlayerControllerReportOnceAndDoNothing) {
    testing_support::TestWorld tw;
    tw.world().clock().fixedDeltaTime = kStep;
    GameObject* player = tw.object("Player");
    player->setTag("Player");
    GameObject* origin = tw.object("rayOrigin", player);
    auto* detector = tw.add<game::pushdetector>(player);
    detector->rayOrigin = &origin->transform();
    detector->distThreshole = 1.5f;
    tw.add<game::PushPullDetector>(player)->cube = player;
    tw.add<game::kinematicControl>(player);
    GameObject* crate = tw.object("crate");
    crate->setTag("box");
    crate->transform().setPosition({0, 0, 1.5f});
    tw.add<platform::BoxCollider>(crate);
    auto* crateBody = tw.add<platform::RigidBody>(crate);
    crateBody->useGravity = false;

    ASSERT_FALSE(game::Life::inst);
    // Twenty moves of 0.01 add up to 0.2 units, so the detectors run repeatedly on a moving
    // player. A report made in every frame would give counts near 20 below instead of 1.
    for (int i = 0; i < 20; ++i) {
        player->transform().translate({0, 0, 0.01f});
        tw.frame(kStep);
    }
    EXPECT_EQ(countLines(tw, "ERROR pushdetector:"), 1);
    EXPECT_EQ(countLines(tw, "ERROR PushPullDetector:"), 1);
    EXPECT_FALSE(crateBody->isKinematic);  // nobody to say it is not held
}

TEST(PushMissing, CrateRayWithoutAnOriginReportsOnce) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.detector->rayOrigin = nullptr;
    // Set by hand before stepping, so the check after ten steps can tell a detector that leaves
    // the flag alone from one that clears it.
    rig.life->isPushing = true;
    rig.step(10);
    EXPECT_EQ(countLines(tw, "ERROR pushdetector:"), 1);
    EXPECT_FALSE(rig.detector->boxhit);
    EXPECT_TRUE(rig.life->isPushing);  // left to whoever set it
    EXPECT_FALSE(rig.lock->lastBox);
}

TEST(PushMissing, DirectionDetectorGoneMeansNoPush) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    rig.startPushing();
    ASSERT_TRUE(rig.life->isPushing);
    // The push is already under way when the detector goes. The walk then continues forward, so
    // the flag has to drop although the player is still moving.
    platform::destroy(rig.direction);
    rig.walk(0.01f, 2);
    EXPECT_FALSE(rig.life->isPushing);
}

TEST(PushMissing, GrabWithoutJointOrAnimatorHoldsNothing) {
    testing_support::TestWorld tw;
    PushRig rig(tw);
    // The crate starts unlocked, so finding it kinematic after the refused grab shows that it was
    // locked again in between.
    rig.crateBody->isKinematic = false;
    rig.life->joint = nullptr;
    rig.life->animator = nullptr;
    rig.step();
    rig.probe();
    // Marks the crate as in reach by hand, leaving the joint and the animator as the pieces absent
    // when pull() is called.
    rig.life->ispullable = true;
    rig.life->pull();
    EXPECT_FALSE(rig.life->isPulling);
    EXPECT_FALSE(rig.life->interactingWithObj);
    EXPECT_TRUE(rig.crateBody->isKinematic);
    EXPECT_FALSE(rig.flag("pullidle"));

    // The joint back but still no animator: the grab itself works.
    rig.life->joint = rig.joint;
    // There is no new step or probe before this second pull(), so the refused grab must have left
    // the probe's hit and the reach flag usable.
    rig.life->pull();
    EXPECT_TRUE(rig.life->isPulling);
    EXPECT_EQ(rig.joint->connectedBody.get(), rig.crateBody);
    rig.life->pulloff();
    EXPECT_FALSE(rig.joint->connectedBody);
}

TEST(PushMissing, SoundAndTriggerPiecesWithoutTheirTargets) {
    testing_support::TestWorld tw;
    tw.world().clock().fixedDeltaTime = kStep;
    GameObject* holder = tw.object("sound");
    auto* sounds = tw.add<game::pushPullSoundManager>(holder);  // no animator, no detector
    GameObject* trigger = tw.object("push trigger");
    auto* zone = tw.add<platform::BoxCollider>(trigger);
    zone->isTrigger = true;
    auto* push = tw.add<game::pushableObj>(trigger);
    GameObject* walker = tw.object("walker");
    walker->setTag("Player");
    walker->transform().setPosition({0, 0, -3});
    tw.add<platform::BoxCollider>(walker);
    auto* body = tw.add<platform::RigidBody>(walker);
    body->isKinematic = true;
    // Forty moves of 0.1 carry the walker from z = -3 to z = 1, over the trigger's centre at the
    // thirtieth, so the trigger meets a tagged player while there is no Life to tell about it.
    for (int i = 0; i < 40; ++i) {
        walker->transform().translate({0, 0, 0.1f});
        tw.frame(kStep);
    }
    sounds->playSound();
    sounds->stopSound();
    push->offpushing();
    EXPECT_FALSE(game::Life::inst);
    EXPECT_FALSE(tw.logged("ERROR"));
}

}  // namespace
}  // namespace push_test
