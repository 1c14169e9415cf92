// Walking, turning and the lane, the facing flags, speed recovery, holding a crate, the
// movement source, the death branch, and the ground, crate and soft-landing probes.
#include "LifeFixture.h"

namespace lifetest {
namespace {

using platform::Key;

TEST(LifeMove, WalkingTurnsTowardsTheInputAndKeepsTheLane) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    const Vec3 start = r.pos();

    r.key(Key::D, true);
    r.secondsOf(1.0f);
    EXPECT_TRUE(r.life->isMoving);
    EXPECT_FALSE(r.life->isIdle);
    EXPECT_NEAR(r.yaw(), 0.0f, 0.5f);
    EXPECT_NEAR(r.pos().z - start.z, 2.8f, 0.1f);
    EXPECT_NEAR(r.life->moveDir.z, 1.0f, 1e-5f);
    // The walk blend climbs to 0.4 and hovers there.
    EXPECT_NEAR(r.life->velocity, 0.4f, 0.06f);
    EXPECT_NEAR(r.anim->getFloat("Blend"), r.life->velocity, 0.06f);

    // Turning round is smoothed: part way after a few steps, facing back within half a second.
    r.key(Key::D, false);
    r.key(Key::A, true);
    r.steps(3);
    EXPECT_GT(r.yaw(), 5.0f);
    EXPECT_LT(r.yaw(), 175.0f);
    r.secondsOf(0.5f);
    EXPECT_NEAR(r.yaw(), 180.0f, 1.0f);
    EXPECT_TRUE(r.life->isleft);
    EXPECT_FALSE(r.life->isRight);

    // Knocked off the lane, the body is put back on it in the next grounded step.
    Vec3 p = r.pos();
    r.player->transform().setPosition({p.x + 0.4f, p.y, p.z});
    r.steps(1);
    EXPECT_NEAR(r.pos().x, start.x, 1e-5f);

    // Letting go: idle, the blend runs down at 1.8 a second.
    r.key(Key::A, false);
    r.steps(1);
    EXPECT_TRUE(r.life->isIdle);
    EXPECT_FALSE(r.life->isMoving);
    r.secondsOf(0.3f);
    EXPECT_FLOAT_EQ(r.life->velocity, 0.0f);
}

TEST(LifeMove, TurnsTheShortWayRound) {
    struct Case {
        float from;
        Key key;
        float lo, hi;  // where the yaw is a few steps in
    };
    const Case cases[] = {
        {300, Key::A, 180, 300},  // down through 240, not up through 0
        {60, Key::A, 60, 180},    // up through 120
        {240, Key::D, 240, 360},  // up through 300 to 0
        {120, Key::D, 0, 120},    // down through 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        LifeRig r;
        r.build();
        r.start();
        r.settle();
        r.setYaw(c.from);
        r.key(c.key, true);
        r.steps(3);
        EXPECT_GT(r.yaw(), c.lo);
        EXPECT_LT(r.yaw(), c.hi);
    }
}

TEST(LifeMove, TheCameraYawTurnsTheInputDirection) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.camera->transform().setRotation(Quat::euler(0, 90, 0));
    r.key(Key::D, true);
    r.secondsOf(0.5f);
    EXPECT_NEAR(r.life->targetAngle, 90.0f, 1e-3f);
    EXPECT_NEAR(r.yaw(), 90.0f, 1.0f);
}

TEST(LifeMove, FacingFlagsTable) {
    struct Case {
        float yaw;
        bool leftBefore, rightBefore;
        bool left, right;
    };
    const Case cases[] = {
        {180, false, true, true, false},
        {173.5f, false, true, true, false},
        {359, false, true, true, false},
        {2.5f, true, false, false, true},
        {0, true, false, false, true},
        // Between 3 and 173 nothing changes.
        {172.5f, false, true, false, true},
        {3.5f, true, false, true, false},
        {90, true, false, true, false},
        {90, false, true, false, true},
        {90, false, false, false, false},
    };
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw);
        r.life->isleft = c.leftBefore;
        r.life->isRight = c.rightBefore;
        r.setYaw(c.yaw);
        r.steps(1);
        EXPECT_EQ(r.life->isleft, c.left);
        EXPECT_EQ(r.life->isRight, c.right);
    }
}

TEST(LifeMove, SpeedRecoversTowards2_8AtTwoAndAHalfPerSecond) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->playerSpeed = 0.0f;  // a title card
    r.secondsOf(1.0f);
    EXPECT_NEAR(r.life->playerSpeed, 2.5f, 1e-3f);
    r.secondsOf(0.5f);
    EXPECT_GE(r.life->playerSpeed, 2.8f);
    EXPECT_LT(r.life->playerSpeed, 2.8f + 2.5f * kStep);

    // Faster than normal stays until something else changes it.
    r.life->playerSpeed = 4.0f;
    r.secondsOf(0.5f);
    EXPECT_FLOAT_EQ(r.life->playerSpeed, 4.0f);

    r.life->slowDownPlayer();
    EXPECT_FLOAT_EQ(r.life->playerSpeed, 0.7f);
    r.steps(1);
    EXPECT_NEAR(r.life->playerSpeed, 0.7f + 2.5f * kStep, 1e-5f);
}

TEST(LifeMove, HoldingACrateKeepsTheFacingAndWalksSlowly) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->isPulling = true;
    r.life->isCrounching = true;
    const Vec3 start = r.pos();
    r.key(Key::A, true);
    r.secondsOf(1.0f);
    EXPECT_NEAR(r.yaw(), 0.0f, 1e-3f);
    EXPECT_FALSE(r.life->isCrounching);
    // 0.5 set each step, plus one step of recovery before the next move.
    EXPECT_NEAR(start.z - r.pos().z, 0.5f + 2.5f * kStep, 0.1f);
    EXPECT_LT(r.life->playerSpeed, 0.6f);
}

TEST(LifeMove, PushPoseOnlyWhileNotJumping) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.key(Key::D, true);
    r.steps(5);
    // Something (the crate detector) says "pushing" between steps.
    r.life->isPushing = true;
    r.life->isCrounching = true;
    r.steps(1);
    EXPECT_TRUE(r.animBool("push"));
    EXPECT_FALSE(r.life->isCrounching);
    EXPECT_NEAR(r.life->playerSpeed, 0.5f + 2.5f * kStep, 1e-5f);

    // A jump the landing does not end (a ledge climb): pushing changes nothing.
    r.life->playerSpeed = 2.8f;
    r.life->isLedgeClimbing = true;
    r.life->isJumping = true;
    r.life->isPushing = true;
    r.steps(1);
    EXPECT_TRUE(r.life->isJumping);
    EXPECT_TRUE(r.animBool("push"));  // left as it was
    EXPECT_FLOAT_EQ(r.life->playerSpeed, 2.8f);
    r.life->isLedgeClimbing = false;

    r.key(Key::D, false);
    r.steps(2);  // idle clears pushing, and then the pose
    EXPECT_FALSE(r.life->isPushing);
    EXPECT_FALSE(r.animBool("push"));
}

TEST(LifeMove, CrouchWalkSetsItsOwnBlendAndSpeed) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->isCrounching = true;
    r.key(Key::D, true);
    r.secondsOf(1.0f);
    EXPECT_NEAR(r.life->Crounchvelocity, 0.5f, 0.02f);
    EXPECT_NEAR(r.anim->getFloat("blend-"), r.life->Crounchvelocity, 0.02f);
    EXPECT_GE(r.life->velocity, 1.0f);
    // 1.0 set each step plus a step of recovery.
    EXPECT_NEAR(r.life->playerSpeed, 1.0f + 2.5f * kStep, 1e-5f);
    r.key(Key::D, false);
    r.secondsOf(0.4f);
    EXPECT_FLOAT_EQ(r.life->Crounchvelocity, 0.0f);
}

TEST(LifeInput, TouchMovementReplacesTheKeysWhileActive) {
    LifeRig r;
    r.build();
    GameObject* adapterObject = r.tw.object("MobileInputManager");
    auto* adapter = r.tw.add<game::MobileInputAdapter>(adapterObject);
    adapter->useMobileInput = true;
    r.start();
    r.settle();
    ASSERT_TRUE(game::MobileInputAdapter::IsMobileInputActive());
    const Vec3 start = r.pos();

    adapter->movementInput = {1, 0};
    r.key(Key::A, true);  // ignored
    r.secondsOf(0.5f);
    EXPECT_GT(r.pos().z - start.z, 1.0f);
    EXPECT_NEAR(r.yaw(), 0.0f, 1.0f);

    // Back to the keyboard: A walks left.
    adapter->useMobileInput = false;
    const Vec3 mid = r.pos();
    r.secondsOf(0.5f);
    EXPECT_LT(r.pos().z, mid.z - 0.5f);
}

// Whatever takes the keyboard away from the player (a knock-down, a death, the delay after
// a respawn, a title card) switches its player-input component off; a finger held on the
// screen must not walk on through it.
TEST(LifeInput, TouchMovementStopsWhileThePlayersInputIsOff) {
    LifeRig r;
    r.build();
    auto* adapter = r.tw.add<game::MobileInputAdapter>(r.tw.object("MobileInputManager"));
    adapter->useMobileInput = true;
    r.start();
    r.settle();
    adapter->movementInput = {1, 0};
    r.secondsOf(0.2f);
    ASSERT_TRUE(r.life->isMoving);
    r.input->setEnabled(false);
    r.steps(1);
    const Vec3 held = r.pos();
    r.secondsOf(0.5f);
    EXPECT_NEAR(r.pos().z, held.z, 1e-4f);
    EXPECT_FALSE(r.life->isMoving);
    r.input->setEnabled(true);
    r.secondsOf(0.3f);
    EXPECT_GT(r.pos().z, held.z + 0.3f) << "the finger walks again once input is back";
}

TEST(LifeInput, AnyInputThatIsNotNearlyZeroCountsAsMoving) {
    struct Case {
        platform::Vec2 m;
        bool moving;
    };
    const Case cases[] = {{{0.05f, 0}, true},
                          {{-0.001f, 0}, true},
                          {{0, 0.2f}, true},
                          {{0.000001f, 0}, false},
                          {{0, 0}, false}};
    LifeRig r;
    r.build();
    auto* adapter = r.tw.add<game::MobileInputAdapter>(r.tw.object("MobileInputManager"));
    adapter->useMobileInput = true;
    r.start();
    r.settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m.x << "," << c.m.y);
        adapter->movementInput = c.m;
        r.steps(1);
        EXPECT_EQ(r.life->isMoving, c.moving);
        EXPECT_EQ(r.life->isIdle, !c.moving);
    }
}

TEST(LifeDeath, SoundOnceInputOffHitBoxOff) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    ASSERT_TRUE(r.hitBox->enabled());
    r.life->dead = true;
    r.steps(30);
    EXPECT_EQ(r.plays("dead"), 1);
    EXPECT_FALSE(r.life->playDeadSound);
    EXPECT_FALSE(r.input->enabled());
    EXPECT_FALSE(r.hitBox->enabled());

    // Turned back on while still dead: off again at the next step.
    r.input->setEnabled(true);
    r.steps(1);
    EXPECT_FALSE(r.input->enabled());

    // Keys held while dead move nothing: the input is off.
    r.key(Key::D, true);
    r.steps(3);
    EXPECT_FALSE(r.life->isMoving);
    r.key(Key::D, false);

    // Revived: the hit box is back at once; input waits for the respawn flow.
    r.life->dead = false;
    r.steps(1);
    EXPECT_TRUE(r.hitBox->enabled());
    EXPECT_FALSE(r.input->enabled());

    // The next death plays the sound again once the latch is re-armed.
    r.life->playDeadSound = true;
    r.life->dead = true;
    r.steps(10);
    EXPECT_EQ(r.plays("dead"), 2);
}

TEST(LifeDeath, RunPlaysWhileMovingAndStopsWhenIdle) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.key(Key::D, true);
    r.steps(3);
    EXPECT_EQ(r.plays("run"), 3);  // restarted in every moving step
    EXPECT_TRUE(r.soundPlaying("run"));
    r.key(Key::D, false);
    r.steps(1);
    EXPECT_FALSE(r.soundPlaying("run"));
}

TEST(LifeProbes, GroundProbesMeasureAndKeepTheLastDistance) {
    LifeRig r;
    r.build({0, 3, 0});
    r.mover->gravity = {0, 0, 0};
    r.start();
    r.steps(1);
    const float markerY = r.life->groundCalculator->transform().position().y;
    EXPECT_EQ(r.life->Ghit.gameObject(), r.ground);
    EXPECT_NEAR(r.life->Jdepth, markerY, 1e-3f);
    EXPECT_NEAR(r.life->Jdepth2, markerY, 1e-3f);

    // Nothing below: the records empty, the distances stay.
    const float kept = r.life->Jdepth;
    platform::destroy(r.ground);
    r.steps(1);
    EXPECT_FALSE(r.life->Ghit);
    EXPECT_FALSE(r.life->Ghit2);
    EXPECT_FLOAT_EQ(r.life->Jdepth, kept);
}

TEST(LifeProbes, ASoftLandingShowsWhenBothProbesSeeTheSameGroundClose) {
    LifeRig r;
    r.build({0, 3, 0});
    r.life->jdepthThreshole = 1.5f;
    r.start();
    r.steps(1);
    EXPECT_FALSE(r.life->PreGrounded);
    EXPECT_TRUE(r.life->softFall);  // airborne steps leave it set
    EXPECT_FALSE(r.animBool("softLand"));

    bool sawSoftLand = false;
    for (int i = 0; i < 120 && !r.mover->isGrounded(); ++i) {
        r.steps(1);
        if (r.animBool("softLand")) {
            sawSoftLand = true;
            EXPECT_TRUE(r.life->PreGrounded);
            EXPECT_LT(r.life->Jdepth, r.life->jdepthThreshole);
            EXPECT_FALSE(r.animBool("softFall2"));
        }
    }
    EXPECT_TRUE(sawSoftLand);
    r.settle();
    EXPECT_FALSE(r.animBool("softLand"));  // standing: never a soft landing
}

TEST(LifeProbes, ProbesOverDifferentObjectsLeavePreGroundedAsItWas) {
    LifeRig r;
    // Two slabs meeting under the player: each ground probe sees its own.
    r.box("front", {0, -0.5f, 10.0f}, {4, 1, 19.9f});
    r.box("back", {0, -0.5f, -10.0f}, {4, 1, 19.9f});
    r.build({0, 0.2f, 0}, /*withGround=*/false);
    r.mover->gravity = {0, 0, 0};
    r.start();
    r.steps(1);
    for (bool before : {true, false}) {
        r.life->PreGrounded = before;
        r.steps(1);
        ASSERT_TRUE(r.life->Ghit && r.life->Ghit2);
        ASSERT_NE(r.life->Ghit.gameObject()->name(), r.life->Ghit2.gameObject()->name());
        EXPECT_EQ(r.life->PreGrounded, before);
    }
}

TEST(LifeProbes, GrabProbeTable) {
    struct Case {
        const char* name;
        const char* tag;  // nullptr: no crate at all
        float gap;        // from the probe's origin to the crate's face
        bool climbing;
        bool pullableBefore;
        bool pullable;
    };
    const Case cases[] = {
        {"a crate within reach", "box", 0.2f, false, false, true},
        {"a crate too far", "box", 0.5f, false, true, false},
        {"something that is not a crate", "Untagged", 0.2f, false, true, false},
        {"a crate while climbing", "box", 0.2f, true, true, false},
        {"nothing ahead keeps the flag", nullptr, 0, false, true, true},
        {"nothing ahead keeps it clear too", nullptr, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LifeRig r;
        r.build();
        r.start();
        r.settle();
        const Vec3 origin = r.life->raycaster1->transform().position();
        if (c.tag) {
            GameObject* crate =
                r.box("crate", {origin.x, origin.y, origin.z + c.gap + 0.5f}, {1, 1, 1}, 0);
            crate->setTag(c.tag);
        }
        r.life->isCLimbing = c.climbing;
        r.life->ispullable = c.pullableBefore;
        r.steps(1);
        EXPECT_EQ(bool(r.life->hitobj), c.tag != nullptr);
        EXPECT_EQ(r.life->ispullable, c.pullable);
    }
}

TEST(LifeHang, TheStepKeepsAHangGoingAndClearsThePoseOtherwise) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    const Vec3 start = r.pos();
    r.life->isHanging = true;  // a ledge volume caught the player
    r.key(Key::A, true);
    r.steps(10);
    EXPECT_TRUE(r.animBool("hang"));
    EXPECT_FALSE(r.mover->enabled());
    EXPECT_TRUE(r.life->isMoving);
    EXPECT_NEAR(r.pos().z, start.z, 1e-4f) << "no walking while hanging";
    EXPECT_NEAR(r.yaw(), 0.0f, 1e-3f) << "nor turning";

    r.life->OffHanging();
    r.steps(1);
    EXPECT_FALSE(r.animBool("hang"));
    EXPECT_TRUE(r.mover->enabled());
}

// A player object still being put together in the editor: only the controller and a mover.
// Nothing it lacks is touched, and it still walks by touch and keeps its flags.
TEST(LifeMissing, AHalfBuiltPlayerRunsWithoutItsParts) {
    testing_support::TestWorld tw;
    tw.world().clock().fixedDeltaTime = kStep;
    GameObject* go = tw.object("Player");
    go->setActive(false);
    tw.add<platform::CharacterMover>(go);
    auto* life = tw.add<game::Life>(go);
    auto* adapter = tw.add<game::MobileInputAdapter>(tw.object("MobileInputManager"));
    go->setActive(true);
    tw.frames(2, kStep);
    adapter->movementInput = {1, 0};
    life->isCrounching = true;
    life->dead = true;
    life->isLongJump = true;
    tw.frames(10, kStep);
    EXPECT_TRUE(life->isMoving);
    EXPECT_GT(go->transform().position().z, 0.1f);
    EXPECT_TRUE(life->playDeadSound);  // no registry to play it on: still owed
    life->jump();
    life->onChrounch();
    life->startJump();
    life->endJump();
    life->disable_idle_jump();
    life->playSmoke();
    life->stopSmoke();
    life->bloodSpread();
    life->sparkplay();
    life->enablePlayerInput();
    tw.frames(2, kStep);
    EXPECT_FALSE(life->Ghit);
    EXPECT_FALSE(life->hitobj);
}

}  // namespace
}  // namespace lifetest
