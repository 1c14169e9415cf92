// The climbing system's two ledge rays and the climb action.
#include "ClimbFixture.h"
#include "game/player/climbsys.h"

namespace climb_test {
namespace {

using platform::Vec3;

// Stands a player with two forward ray markers in front of walls, steps the world and reads
// ledgeDetected and climable from the climbing system. A ledge is a wall that the lower ray hits
// and the upper one misses, and climable also needs it to be close. The climb action is tested
// apart from the rays, with its inputs set by hand, and the last test takes away a marker and then
// the controller.
class ClimbRaysTest : public ClimbFixture {
  protected:
    game::climbsys* cs = nullptr;

    // The rays start 0.5 and 1.5 above the player's feet and look along +z.
    void makeClimber() {
        // The player comes first because both markers are its children and move with it, and the
        // climbing system is added to it.
        makePlayer();
        platform::GameObject* upper = tw.object("ray1", player);
        upper->transform().setLocalPosition({0, 1.5f, 0});
        platform::GameObject* lower = tw.object("ray2", player);
        lower->transform().setLocalPosition({0, 0.5f, 0});
        cs = tw.add<game::climbsys>(player);
        cs->ray1 = upper;
        cs->ray2 = lower;
        cs->groundLayer = platform::LayerMask(1u << kGroundLayer);
    }
};

struct RayCase {
    const char* name;
    // A box ahead of the player: its near face at `near` along z, spanning `bottom`..`top`
    // in height; no box when `top` is 0.
    float near, bottom, top;
    int layer;
    bool before;  // ledgeDetected going in
    bool ledge, climable;
};

// A wall from 0 to 1 meets only the ray at 0.5, one from 0 to 3 meets both, and one from 1 to 3
// meets only the ray at 1.5, which leaves the flag as it was. The distances bracket the limits:
// 0.2 is climbable, 0.6 is seen but out of reach, and 1.2 is not seen at all.
TEST_F(ClimbRaysTest, LedgeRaysAsATable) {
    const RayCase cases[] = {
        {"nothing ahead clears the flag", 0, 0, 0, kGroundLayer, true, false, false},
        {"a low wall close by is a climbable ledge", 0.2f, 0, 1, kGroundLayer, false, true, true},
        {"a low wall out of reach is a ledge but not climbable", 0.6f, 0, 1, kGroundLayer, false,
         true, false},
        {"a wall both rays hit is no ledge", 0.2f, 0, 3, kGroundLayer, true, false, false},
        {"only the upper ray hitting keeps a set flag", 0.2f, 1, 3, kGroundLayer, true, true,
         false},
        {"only the upper ray hitting keeps a clear flag", 0.2f, 1, 3, kGroundLayer, false, false,
         false},
        {"a low wall beyond the rays' length is not seen", 1.2f, 0, 1, kGroundLayer, true, false,
         false},
        {"a low wall on a layer the rays do not see is not seen", 0.2f, 0, 1, kOtherLayer, true,
         false, false},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own player and wall and takes them down afterwards.
        makeClimber();
        platform::GameObject* wall = nullptr;
        if (c.top > 0) {
            float depth = 2.0f;
            // The box is placed by its centre, so half the depth is added to put the near face at
            // c.near. For near 0.2, bottom 0 and top 1 the centre is y 0.5, z 1.2 and the height
            // is 1.
            wall = box("wall", {0, (c.bottom + c.top) / 2, c.near + depth / 2},
                       {2, c.top - c.bottom, depth}, c.layer);
        }
        steps();  // the wall joins the physics world
        // Seeded after the step that brings the wall in, because that step also runs the rays and
        // could overwrite the value before the one being measured.
        cs->ledgeDetected = c.before;
        steps();
        EXPECT_EQ(cs->ledgeDetected, c.ledge);
        EXPECT_EQ(cs->climable, c.climable);
        if (wall) platform::destroy(wall);
        // The markers and the climbing system go with the player, and the step that follows comes
        // before the next case builds a new one.
        platform::destroy(player);
        steps();
    }
}

// No step runs between setting climable and calling climb(), so the rays cannot recompute it and
// the table alone decides the outcome.
TEST_F(ClimbRaysTest, ClimbActionNeedsALedgeInReachAndNoCrate) {
    makeClimber();
    struct Case {
        const char* name;
        bool climable, pushing, pulling, climbs;
    } cases[] = {
        {"a ledge in reach climbs", true, false, false, true},
        {"no ledge in reach does nothing", false, false, false, false},
        {"pushing a crate does nothing", true, true, false, false},
        {"pulling a crate does nothing", true, false, true, false},
    };
    platform::GameObject* crate = box("crate", {0, 0.5f, 2}, {1, 1, 1});
    auto* crateBody = tw.add<platform::RigidBody>(crate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anim->bools.clear();
        // The first row climbs, which turns the mover off and lets go of the crate, so both are
        // restored before every row.
        mover->setEnabled(true);
        joint->connectedBody = crateBody;
        life->interactingWithObj = true;
        cs->climable = c.climable;
        life->isPushing = c.pushing;
        life->isPulling = c.pulling;

        cs->climb();

        EXPECT_EQ(anim->getBool(platform::Animator::hash("climb")), c.climbs);
        EXPECT_EQ(mover->enabled(), !c.climbs);
        EXPECT_EQ(bool(joint->connectedBody), !c.climbs) << "the crate is let go only on a climb";
        EXPECT_EQ(life->interactingWithObj, !c.climbs);
        if (c.climbs) {
            EXPECT_FALSE(life->isPushing);
            EXPECT_FALSE(life->isPulling);
        } else {
            EXPECT_EQ(life->isPushing, c.pushing);
            EXPECT_EQ(life->isPulling, c.pulling);
        }
    }
}

TEST_F(ClimbRaysTest, MissingRaysOrControllerAreReportedNotFatal) {
    makeClimber();
    // The near face is at 1.2 - 1 = 0.2 and the top at 1, the same wall that counts as a climbable
    // ledge when both markers are present.
    box("wall", {0, 0.5f, 1.2f}, {2, 1, 2});
    cs->ray2 = nullptr;
    // Both flags start true, so finding them false shows that a missing marker clears them instead
    // of leaving old values.
    cs->ledgeDetected = true;
    cs->climable = true;
    steps(3);
    EXPECT_FALSE(cs->ledgeDetected);
    EXPECT_FALSE(cs->climable);
    int reports = 0;
    for (const auto& l : tw.logLines())
        reports += l.find("climbsys: ray1 and ray2") != std::string::npos;
    EXPECT_EQ(reports, 1) << "a missing marker is reported once, not every step";

    // No player controller: the climb action has no one to act on.
    platform::destroy(player);
    steps();
    EXPECT_FALSE(game::Life::inst);
    // The earlier climbing system went with the player, so this new one becomes the shared
    // instance.
    auto* other = tw.add<game::climbsys>(tw.object("climber"));
    // With climable set, climb() is not stopped for lack of a ledge and has to deal with the
    // absent controller.
    other->climable = true;
    other->climb();
    EXPECT_EQ(game::climbsys::inst.get(), other);
}

}  // namespace
}  // namespace climb_test
