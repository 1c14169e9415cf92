// The jump decision, the crouch toggle, the jump cool-down, the grounded debounce with its
// grace time, and the long-jump phase.
#include "LifeFixture.h"

namespace lifetest {
namespace {

// None leaves both jump flags clear. InPlace raises "ijump" together with isIdleJumping, while
// Running raises "ljump" and starts a cross-fade.
enum class Outcome { None, InPlace, Running };
// A row can set at most one of the four flags, so each kind of busyness is shown to take the press
// on its own.
enum class Busy { None, Hanging, Pushing, Climbing, Pulling };

// The defaults describe an idle player standing on the ground with no cool-down, so a row names
// only what differs. The expected defaults are those of a refused press, so a row that jumps has
// to say so.
struct JumpCase {
    const char* name;
    bool arrowAndW = false;
    bool chaos = false;
    bool crouching = false;
    bool ceiling = false;  // stillCrounching
    bool grounded = true;
    // 0.5 is beyond the 0.1 limit, so the probe does not let a jump through unless a row lowers
    // it.
    float jdepth = 0.5f;
    // Used only in rows with grounded = false; a grounded row gets the full groundedBufferTime.
    float grace = 0.0f;
    bool ledge = false;
    float coolDown = 0.0f;
    Busy busy = Busy::None;
    bool idle = true;
    // Expected.
    Outcome outcome = Outcome::None;
    // Also true when a busy player uses up the press without jumping.
    bool coolDownStarts = false;
    bool crouchingAfter = false;
};

TEST(LifeJump, DecisionTable) {
    const JumpCase cases[] = {
        {.name = "idle on the ground jumps in place",
         .outcome = Outcome::InPlace,
         .coolDownStarts = true},
        {.name = "moving on the ground runs and jumps",
         .idle = false,
         .outcome = Outcome::Running,
         .coolDownStarts = true},
        {.name = "just left the ground, grace time left",
         .grounded = false,
         .grace = 0.05f,
         .outcome = Outcome::InPlace,
         .coolDownStarts = true},
        {.name = "airborne but the probe sees ground close",
         .grounded = false,
         .jdepth = 0.05f,
         .grace = -0.1f,
         .outcome = Outcome::InPlace,
         .coolDownStarts = true},
        {.name = "airborne, grace used up", .grounded = false, .grace = -0.01f},
        {.name = "probe exactly at 0.1 is not close",
         .grounded = false,
         .jdepth = 0.1f,
         .grace = 0.0f},
        {.name = "cool-down still running", .coolDown = 0.2f},
        {.name = "a ledge ahead", .ledge = true},
        {.name = "inside the chaos zone", .chaos = true},
        {.name = "crouching stands up instead", .crouching = true},
        {.name = "crouching under a low ceiling stays down",
         .crouching = true,
         .ceiling = true,
         .crouchingAfter = true},
        {.name = "hanging uses up the press", .busy = Busy::Hanging, .coolDownStarts = true},
        {.name = "pushing uses up the press", .busy = Busy::Pushing, .coolDownStarts = true},
        {.name = "climbing uses up the press", .busy = Busy::Climbing, .coolDownStarts = true},
        {.name = "pulling uses up the press", .busy = Busy::Pulling, .coolDownStarts = true},
        {.name = "up arrow and W together skip the ground test",
         .arrowAndW = true,
         .chaos = true,
         .grounded = false,
         .grace = -1.0f,
         .ledge = true,
         .outcome = Outcome::InPlace,
         .coolDownStarts = true},
        {.name = "up arrow and W together still stand a crouch up",
         .arrowAndW = true,
         .crouching = true},
        {.name = "up arrow and W together keep a crouch under a ceiling",
         .arrowAndW = true,
         .crouching = true,
         .ceiling = true,
         .crouchingAfter = true},
        {.name = "up arrow and W together respect the cool-down",
         .arrowAndW = true,
         .coolDown = 0.3f},
    };
    // One rig serves every row, so the loop has to write each input again, or a row would start
    // from what the row before left behind.
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    ASSERT_TRUE(game::climbsys::inst);
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        game::Life& l = *r.life;
        // Between frames nothing recomputes these, so the decision sees exactly this state.
        l.arwKeyPressed = c.arrowAndW;
        l.chaos_Jump = c.chaos;
        l.isCrounching = c.crouching;
        l.stillCrounching = c.ceiling;
        l.groundedPlayer = c.grounded;
        l.Jdepth = c.jdepth;
        // Mirrors what a frame does: the counter is full on the ground, and off it holds whatever
        // grace is left, for example 0.05 s or the negative value of a used-up grace.
        l.groundedBufferCounter = c.grounded ? l.groundedBufferTime : c.grace;
        game::climbsys::inst->ledgeDetected = c.ledge;
        l.coolDownTimer = c.coolDown;
        l.isHanging = c.busy == Busy::Hanging;
        l.isPushing = c.busy == Busy::Pushing;
        l.isCLimbing = c.busy == Busy::Climbing;
        l.isPulling = c.busy == Busy::Pulling;
        l.isIdle = c.idle;
        // The results are cleared as well, so a jump seen below comes from this row's call.
        l.isIdleJumping = false;
        r.anim->setBool("ijump", false);
        r.anim->setBool("ljump", false);
        // No frame runs between rows, so the cross-fade begun by the running row would still be
        // open when the next row expects none.
        r.anim->play("idle");
        // Read before the call, because an accepted press zeroes the counter.
        const float graceBefore = l.groundedBufferCounter;

        l.jump();

        EXPECT_EQ(r.animBool("ijump"), c.outcome == Outcome::InPlace);
        EXPECT_EQ(l.isIdleJumping, c.outcome == Outcome::InPlace);
        EXPECT_EQ(r.animBool("ljump"), c.outcome == Outcome::Running);
        EXPECT_EQ(r.anim->isInTransition(0), c.outcome == Outcome::Running);
        // A press that counts restarts the cool-down and also spends the grace, so the same grace
        // cannot serve twice. A refused press must leave both alone: the row with 0.2 s left still
        // has 0.2 s afterwards.
        if (c.coolDownStarts) {
            EXPECT_FLOAT_EQ(l.coolDownTimer, l.jumpCoolDown);
            EXPECT_FLOAT_EQ(l.groundedBufferCounter, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(l.coolDownTimer, c.coolDown);
            EXPECT_FLOAT_EQ(l.groundedBufferCounter, graceBefore);
        }
        EXPECT_EQ(l.isCrounching, c.crouchingAfter);
    }
    game::climbsys::inst->ledgeDetected = false;
}

TEST(LifeJump, RunningJumpCrossFadesIntoTheJumpState) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    // Set by hand with no step before the jump, since a step without a key held would make the
    // player idle again.
    r.life->isIdle = false;
    r.life->jump();
    r.secondsOf(0.2f);  // the fade lasts 0.1 of the 1 s state
    EXPECT_EQ(r.anim->currentStateId(0), platform::Animator::hash("jump"));
}

// Covers the whole route: queued key, action asset, and the fixture's forward from the "jump"
// action to Life's method. The other jump tests call that method directly.
TEST(LifeJump, AKeyTapOnWJumpsThroughTheInputActions) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.key(platform::Key::W, true);
    r.steps(2);
    r.key(platform::Key::W, false);
    r.steps(1);
    EXPECT_TRUE(r.animBool("ijump"));
    EXPECT_GT(r.life->coolDownTimer, 0.0f);
}

TEST(LifeJump, APressWithinTheCoolDownIsIgnored) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->jump();
    ASSERT_TRUE(r.animBool("ijump"));
    // Clears "ijump", which would otherwise stay set and hide whether the second press was
    // refused.
    r.life->disable_idle_jump();

    r.secondsOf(0.3f);
    r.life->jump();
    EXPECT_FALSE(r.animBool("ijump")) << "0.3 s after an accepted jump";

    // This makes 0.55 s since the accepted jump but only 0.25 s since the refused one, so the
    // press below succeeds only if the refused press did not restart the cool-down.
    r.secondsOf(0.25f);
    r.life->jump();
    EXPECT_TRUE(r.animBool("ijump")) << "0.55 s after";
}

TEST(LifeJump, LandingEndsAJumpInPlace) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->jump();
    ASSERT_TRUE(r.life->isIdleJumping);
    // The debounce still reports ground, so the very next step already counts as the landing.
    r.steps(1);
    EXPECT_FALSE(r.life->isIdleJumping);
}

// Compares three ways out of a crouch. The toggle and offChrounch go by stillCrounching, whereas
// checkifstillCrounch goes by the probe's record alone.
TEST(LifeCrouch, ToggleTable) {
    struct Case {
        bool crouching, ceiling;
        // afterOff follows the ceiling whatever the pose was: in the second row a standing player
        // ends up crouched.
        bool afterToggle, afterOff, afterCheck;
        bool ceilingHit;  // CrHit holds an object
    };
    const Case cases[] = {
        // Standing: the toggle always crouches.
        {false, false, true, false, false, false},
        {false, true, true, true, true, true},
        // Crouching: stand up unless the ceiling is close.
        {true, false, false, false, false, false},
        {true, true, true, true, true, true},
    };
    LifeRig r;
    r.build();
    r.start();
    r.steps(1);
    GameObject* roof = r.box("roof", {0, 30, 0}, {4, 1, 4});
    r.steps(1);
    platform::RaycastHit roofHit;
    // The roof is far above the player and serves only to give a filled hit record: its underside
    // is at 29.5, so the ray from 20 meets it.
    ASSERT_TRUE(platform::Physics::raycast({0, 20, 0}, Vec3::up(), roofHit));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "crouching " << c.crouching << " ceiling " << c.ceiling);
        game::Life& l = *r.life;
        l.isCrounching = c.crouching;
        l.stillCrounching = c.ceiling;
        l.onChrounch();
        EXPECT_EQ(l.isCrounching, c.afterToggle);

        // The toggle has just changed the pose, so the row's starting pose is restored before the
        // next call.
        l.isCrounching = c.crouching;
        l.offChrounch();
        EXPECT_EQ(l.isCrounching, c.afterOff);

        // The other animation event asks only whether the ceiling probe hit anything.
        l.CrHit = c.ceilingHit ? roofHit : platform::RaycastHit();
        // Starts from a crouch in every row, so a false result means that the call stood the
        // player up.
        l.isCrounching = true;
        l.checkifstillCrounch();
        EXPECT_EQ(l.isCrounching, c.afterCheck);
    }
    (void)roof;
}

TEST(LifeCrouch, ALowCeilingKeepsTheCrouchAndTheMoverIsResized) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->onChrounch();
    // The toggle changes only the flag; the mover takes its new size in the next step.
    r.steps(1);
    EXPECT_FLOAT_EQ(r.mover->height, r.life->chrounchHeight);
    // The centre is half the height plus 0.3, so the capsule's bottom stays 0.3 above the origin
    // in both poses: 1.3 - 1.0 crouched, 2.375 - 2.075 standing.
    EXPECT_EQ(r.mover->center, Vec3(0, 2.0f * 0.5f + 0.3f, 0));

    // A ceiling 0.9 above the ceiling probe.
    const Vec3 caster = r.life->CrouchCaster->transform().position();
    // The 0.25 is half the slab's thickness, which puts its underside at the wanted distance. That
    // is 1.5 + 0.9 = 2.4 above the player's origin, just clear of the crouched capsule's top at
    // 2.3.
    GameObject* roof = r.box("roof", {0, caster.y + 0.9f + 0.25f, 0}, {4, 0.5f, 4});
    r.steps(2);
    EXPECT_TRUE(r.life->CrHit);
    EXPECT_NEAR(r.life->distFromPLayertoRof, 0.9f, 1e-3f);
    EXPECT_TRUE(r.life->stillCrounching);
    r.life->onChrounch();
    EXPECT_TRUE(r.life->isCrounching);
    // A jump press while crouched is a request to stand, so the ceiling refuses it just as it
    // refused the toggle.
    r.life->jump();
    EXPECT_TRUE(r.life->isCrounching);
    EXPECT_FALSE(r.animBool("ijump"));

    // Raised to 1.5 above: free to stand.
    roof->transform().setPosition({0, caster.y + 1.5f + 0.25f, 0});
    r.steps(2);
    EXPECT_NEAR(r.life->distFromPLayertoRof, 1.5f, 1e-3f);
    // The probe still hits the roof here, so it is the distance and not the hit that decides this
    // flag.
    EXPECT_FALSE(r.life->stillCrounching);
    r.life->onChrounch();
    EXPECT_FALSE(r.life->isCrounching);
    r.steps(1);
    EXPECT_FLOAT_EQ(r.mover->height, r.life->standHeight);
    EXPECT_EQ(r.mover->center, Vec3(0, 4.15f * 0.5f + 0.3f, 0));

    // Gone altogether: the record empties, the distance stays as last measured.
    r.life->onChrounch();
    platform::destroy(roof);
    r.steps(2);
    EXPECT_FALSE(r.life->CrHit);
    EXPECT_NEAR(r.life->distFromPLayertoRof, 1.5f, 1e-3f);
    EXPECT_FALSE(r.life->stillCrounching);
}

TEST(LifeGround, ContactIsBelievedAfterAFifthOfASecond) {
    LifeRig r;
    r.build();
    r.start();
    r.secondsOf(0.1f);
    EXPECT_TRUE(r.mover->isGrounded());
    // The mover reports contact at once, but the controller's own flag waits for the debounce
    // routine to finish.
    EXPECT_FALSE(r.life->groundedPlayer);
    EXPECT_TRUE(r.life->isGroundedCoroutineRunning);
    r.secondsOf(0.15f);
    EXPECT_TRUE(r.life->groundedPlayer);
    EXPECT_FLOAT_EQ(r.life->groundedBufferCounter, r.life->groundedBufferTime);
}

// Losing the ground: 0.2 s of debounce, then 0.2 s of grace in which a jump still counts.
TEST(LifeGround, AJumpStillCountsForAbout0_4SecondsAfterLeavingTheGround) {
    struct Case {
        float after;
        bool grounded, accepted;
    };
    // At 0.1 s the debounce still says grounded. At 0.3 s it has given up, but the grace lasts
    // until about 0.4 s. At 0.5 s both are over.
    const Case cases[] = {{0.1f, true, true}, {0.3f, false, true}, {0.5f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " s after the ground went");
        // Each case needs its own level, because the ground is destroyed along the way.
        LifeRig r;
        r.build();
        r.start();
        r.settle();
        ASSERT_TRUE(r.life->groundedPlayer);
        platform::destroy(r.ground);
        r.secondsOf(c.after);
        EXPECT_FALSE(r.mover->isGrounded());
        EXPECT_FALSE(r.life->Ghit);
        EXPECT_GT(r.life->Jdepth, 0.1f);  // the last reading is kept: too far for a jump
        EXPECT_EQ(r.life->groundedPlayer, c.grounded);
        r.life->jump();
        EXPECT_EQ(r.animBool("ijump"), c.accepted);
    }
}

TEST(LifeGround, DustPlaysOnTheGroundAndStopsOnceAirborne) {
    LifeRig r;
    r.build();
    r.start();
    r.steps(2);
    // The fixture turns playOnAwake off, so it is the controller that started the dust.
    EXPECT_TRUE(r.smoke->isPlaying());
    platform::destroy(r.ground);
    // Longer than the 0.2 s debounce, before which the controller still believes in the ground.
    r.secondsOf(0.3f);
    EXPECT_FALSE(r.smoke->isPlaying());
}

// A player switched off mid-debounce (a cut scene) and back on elsewhere still lands.
TEST(LifeGround, ReactivatedPlayerStillBecomesGrounded) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    // The case is only tested if a routine is pending at the moment the player is switched off.
    ASSERT_TRUE(r.life->isGroundedCoroutineRunning || r.life->isStopSmokeCoroutineRunning);
    r.player->setActive(false);
    r.steps(5);
    // The capsule's bottom starts at 1.8, a fall of about 0.6 s. The check after 0.3 s is
    // therefore in mid-air, and the one at 1.5 s leaves ample time for landing and debounce.
    r.player->transform().setPosition({0, 1.5f, 0});
    r.player->setActive(true);
    r.secondsOf(0.3f);
    EXPECT_FALSE(r.life->groundedPlayer);
    r.secondsOf(1.2f);
    EXPECT_TRUE(r.mover->isGrounded());
    EXPECT_TRUE(r.life->groundedPlayer);
}

TEST(LifeLongJump, OpensWithStartJumpAndEndsOnLandingUnlessHanging) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    r.life->startJump();
    EXPECT_TRUE(r.life->isLongJump);
    EXPECT_TRUE(r.life->isJumping);
    EXPECT_FLOAT_EQ(r.life->playerSpeed, 4.0f);
    EXPECT_TRUE(r.animBool("mjump"));
    // Raised by hand, as a running jump would have done, to show that landing clears it too.
    r.anim->setBool("ljump", true);
    r.steps(1);
    EXPECT_FALSE(r.life->isLongJump);
    EXPECT_FALSE(r.life->isJumping);
    EXPECT_FALSE(r.animBool("mjump"));
    EXPECT_FALSE(r.animBool("ljump"));

    // Each flag is tried alone through a member pointer: any one of them must keep the long jump
    // open although the player stands on the ground.
    for (bool game::Life::*flag :
         {&game::Life::isHanging, &game::Life::isCLimbing, &game::Life::isLedgeClimbing}) {
        r.life->startJump();
        r.life->*flag = true;
        r.steps(1);
        EXPECT_TRUE(r.life->isLongJump);
        EXPECT_TRUE(r.animBool("mjump"));
        // The flag is dropped and endJump called with no step between, so the checks see the work
        // of endJump and not of a landing.
        r.life->*flag = false;
        r.life->endJump();
        EXPECT_FLOAT_EQ(r.life->playerSpeed, 2.8f);
        EXPECT_FALSE(r.animBool("mjump"));
    }
}

TEST(LifeLongJump, NudgesTheBodyUpAndAlongXEveryStep) {
    LifeRig r;
    // Without ground there is no landing to end the jump and no grounded step to pull x back to
    // the lane; with gravity off as well, only the nudge moves the body.
    r.build({0, 5, 0}, /*withGround=*/false);
    r.mover->gravity = {0, 0, 0};
    // The fixture leaves this at 0, which means no nudge. A step moves the body by 0.5 times the
    // fraction, so 0.2 gives 0.1 a step and 0.4 over the four steps below.
    r.life->jumpLerpVal = 0.2f;
    r.start();
    r.steps(1);
    r.life->startJump();
    const Vec3 before = r.pos();
    r.steps(4);
    EXPECT_NEAR(r.pos().x - before.x, 4 * 0.1f, 1e-4f);
    EXPECT_NEAR(r.pos().y - before.y, 4 * 0.1f, 1e-4f);
    EXPECT_NEAR(r.pos().z, before.z, 1e-5f);

    // The fraction is clamped to 0..1.
    r.life->jumpLerpVal = 3.0f;
    const Vec3 mid = r.pos();
    r.steps(1);
    // 3.0 counts as 1, giving 0.5 for the step; unclamped it would be 1.5.
    EXPECT_NEAR(r.pos().y - mid.y, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace lifetest
