// The controller's climbing operations that the animation clips call, and the climb
// detector's flag.
#include <string>

#include "ClimbFixture.h"
#include "game/player/climableeObj.h"
#include "game/player/climbDetection.h"

namespace climb_test {
namespace {

using platform::Animator;

// Drives the player's climbing operations, both by name and by direct call, then reads back the
// flags on the controller, the mover's enabled state and what the fake animator recorded. A
// separate test carries a trigger sensor on the player in and out of trigger volumes and watches
// climbDetected. The tests call makePlayer first, because the shared fixture pointers they read
// and change belong to that player.
class ClimbOpsTest : public ClimbFixture {};

// Flags the operations write, set all true or all false going in.
struct Flags {
    bool hanging, falling, climbing, deadly, ledge;
};

struct OpCase {
    const char* op;
    bool startFlags;  // every flag and the mover start in this state
    Flags after;
    int mover;                  // 1 on, 0 off, -1 unchanged
    int hangParam, climbParam;  // 1 true, 0 false, -1 not set
};

// Starting from both extremes separates a flag that is written from one left alone. For "hang",
// all clear ends with hanging alone set, while all set ends with falling cleared and the climbing,
// deadly and ledge flags still true.
TEST_F(ClimbOpsTest, OperationsSetTheirFlagsTheMoverAndTheAnimator) {
    makePlayer();
    const OpCase cases[] = {
        {"hang", false, {true, false, false, false, false}, 0, 1, -1},
        {"hang", true, {true, false, true, true, true}, 0, 1, -1},
        {"OffHanging", true, {false, false, false, false, true}, 1, 0, -1},
        {"climbOffObj", true, {false, false, false, false, false}, 1, -1, 0},
        {"renableController", true, {false, false, false, false, false}, 1, -1, 0},
        {"untriggerClimb", false, {false, false, true, false, false}, -1, -1, -1},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(std::string(c.op) + (c.startFlags ? " from all set" : " from all clear"));
        const bool s = c.startFlags;
        life->isHanging = life->isfalling = life->isCLimbing = life->deadlyFall =
            life->isLedgeClimbing = s;
        // The mover starts opposite to the flags. "hang" from all clear thus begins with it on and
        // must turn it off, and "OffHanging" from all set begins with it off and must turn it on.
        mover->setEnabled(!s);
        // Emptied for each row so that has() reports only what this row's operation wrote;
        // otherwise a "hang" left by an earlier row would break the -1 expectations.
        anim->bools.clear();

        // As a clip's event would call it.
        ASSERT_EQ(platform::callOperation(*player, platform::Name::intern(c.op)), 1);

        EXPECT_EQ(life->isHanging, c.after.hanging);
        EXPECT_EQ(life->isfalling, c.after.falling);
        EXPECT_EQ(life->isCLimbing, c.after.climbing);
        EXPECT_EQ(life->deadlyFall, c.after.deadly);
        EXPECT_EQ(life->isLedgeClimbing, c.after.ledge);
        if (c.mover >= 0)
            EXPECT_EQ(mover->enabled(), c.mover == 1);
        else
            EXPECT_EQ(mover->enabled(), !s);
        // Checks has() before the value, so a parameter nobody wrote is not taken for one set to
        // false. A failed ASSERT here leaves only the lambda, so the "climb" check still runs
        // after a failed "hang" check.
        auto param = [&](const char* name, int want) {
            if (want < 0) {
                EXPECT_FALSE(anim->has(name)) << name;
            } else {
                ASSERT_TRUE(anim->has(name)) << name;
                EXPECT_EQ(anim->getBool(Animator::hash(name)), want == 1) << name;
            }
        };
        param("hang", c.hangParam);
        param("climb", c.climbParam);
    }
}

// Climb depends on isHanging and climbtwo ignores it, so each is tried with the flag set and
// clear. Both must fade to the same state with the same 0.4.
TEST_F(ClimbOpsTest, ClimbCrossFadesOnlyFromAHangButClimbtwoAlways) {
    makePlayer();
    const int climbState = Animator::hash("climb");
    EXPECT_EQ(life->climbAnimation, climbState);
    struct Case {
        const char* op;
        bool hanging;
        bool fades;
    } cases[] = {
        {"Climb", true, true},
        {"Climb", false, false},
        {"climbtwo", true, true},
        {"climbtwo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + (c.hanging ? " hanging" : " not hanging"));
        anim->fades.clear();
        life->isHanging = c.hanging;
        ASSERT_EQ(platform::callOperation(*player, platform::Name::intern(c.op)), 1);
        // Has to be an ASSERT, since fades[0] is read below and would be out of range if nothing
        // was recorded.
        ASSERT_EQ(anim->fades.size(), c.fades ? 1u : 0u);
        if (c.fades) {
            EXPECT_EQ(anim->fades[0].first, climbState);
            EXPECT_FLOAT_EQ(anim->fades[0].second, 0.4f);
        }
    }
}

TEST_F(ClimbOpsTest, OperationsWithoutAnimatorOrMoverStillSetTheFlags) {
    makePlayer();
    life->animator = nullptr;
    life->controller = nullptr;
    life->joint = nullptr;
    // Climb does nothing unless the player hangs, so the flag is set to take it as far as the
    // missing animator.
    life->isHanging = true;
    life->Climb();
    life->climbtwo();
    life->hang();
    EXPECT_TRUE(life->isHanging);
    life->objClimb();
    EXPECT_FALSE(life->interactingWithObj);
    life->LedgeClimb();
    EXPECT_TRUE(life->isLedgeClimbing);
    life->renableController();
    EXPECT_FALSE(life->isLedgeClimbing);
    // Only the controller's reference was nulled, not the component. hang() would normally turn
    // the mover off, so finding it on shows that the operations reach it through that reference.
    EXPECT_TRUE(mover->enabled()) << "the mover itself was never reached";
}

TEST_F(ClimbOpsTest, DetectorFlagsOverlapWithClimbableObjects) {
    makePlayer({0, 0, -5});
    platform::GameObject* sensor = tw.object("climbSensor", player);
    // Half a unit ahead of the player and 0.5 deep, the sensor covers z + 0.25 to z + 0.75. With
    // the player at -0.5 it spans -0.25 to 0.25, well inside the crate volume's -0.5 to 0.5.
    sensor->transform().setLocalPosition({0, 1, 0.5f});
    auto* trigger = tw.add<platform::BoxCollider>(sensor);
    trigger->isTrigger = true;
    trigger->size = {0.5f, 1, 0.5f};
    tw.add<game::climbDetection>(sensor);

    // Climbable objects (without markers, so no hang): a box volume, which turns itself off
    // when anything leaves it, and a round one, which stays on; and a plain trigger.
    platform::GameObject* crate = box("crateTop", {0, 1, 0}, {1, 1, 1}, 0, true);
    tw.add<game::climableeObj>(crate);
    platform::GameObject* drum = tw.object("drumTop");
    drum->transform().setPosition({0, 1, 5});
    auto* round = tw.add<platform::SphereCollider>(drum);
    round->isTrigger = true;
    tw.add<game::climableeObj>(drum);
    box("water", {0, 1, 10}, {1, 1, 1}, 0, true);
    steps(3);
    EXPECT_FALSE(life->climbDetected);

    struct Walk {
        const char* name;
        float z;
        bool before, after;
    } walks[] = {
        {"onto the crate", -0.5f, false, true},
        {"off the crate: it turns itself off and the flag follows", -5, true, false},
        {"onto the drum", 4.5f, false, true},
        {"off the drum: a plain exit", -5, true, false},
        {"into water", 9.5f, false, false},
        {"out of the water, flag set by hand", -5, true, true},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        // Set by hand so that each row stands on its own. The last row starts true and must stay
        // true, which shows that leaving a trigger without climableeObj does not clear the flag.
        life->climbDetected = w.before;
        moveTo({0, 0, w.z});
        steps(3);
        EXPECT_EQ(life->climbDetected, w.after);
        tw.seconds(0.6f, kStep);  // the crate's volume comes back
    }

    // Back on the crate, the crate is taken away.
    moveTo({0, 0, -0.5f});
    steps(3);
    ASSERT_TRUE(life->climbDetected);
    // The sensor does not move here, so the flag has to fall because the overlapped object
    // disappears, not because the player walked away.
    platform::destroy(crate);
    steps();
    EXPECT_FALSE(life->climbDetected);

    // No controller: the detector has no one to tell.
    platform::destroy(life);
    // The drum would normally set the flag; with the controller gone the detector still runs on
    // the player's child and must cope with an empty instance.
    moveTo({0, 0, 4.5f});
    steps(3);
    EXPECT_FALSE(game::Life::inst);
}

}  // namespace
}  // namespace climb_test
