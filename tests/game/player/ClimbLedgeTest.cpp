// The jump-ledge detector: which edges catch an airborne player, where it is placed, and
// the ledge climb that follows with the mover coming back.
#include <string>

#include "ClimbFixture.h"
#include "game/player/JLedgeDect.h"
#include "game/player/PushPullDetector.h"

namespace climb_test {
namespace {

using platform::Vec3;

// The player starts with its feet at 0.3; its edge rays sit 0.6 and 1.2 above its feet and
// its head 0.9 above them, so the lower ray meets a thin platform at height 0.9 and the
// player is placed 0.3 below the point it hits.
constexpr Vec3 kStart{0, 0.3f, 0};
constexpr float kHead = 0.3f;

class ClimbLedgeTest : public ClimbFixture {
  protected:
    game::JLedgeDect* dect = nullptr;
    game::PushPullDetector* facing = nullptr;

    void makeJumper(bool withFacing = true) {
        makePlayer(kStart);
        auto marker = [&](const char* name, float y) {
            platform::GameObject* m = tw.object(name, player);
            m->transform().setLocalPosition({0, y, 0});
            return m;
        };
        dect = tw.add<game::JLedgeDect>(player);
        dect->cast1 = marker("cast1", 0.6f);
        dect->cast2 = marker("cast2", 1.2f);
        dect->headPosition = marker("head", 0.6f + kHead);
        dect->player = player;
        dect->rayLength = 1.0f;
        dect->groundLayer = platform::LayerMask(1u << kGroundLayer);
        if (withFacing) {
            // Held still: the tests set its facing.
            facing = tw.add<game::PushPullDetector>(player);
            facing->setEnabled(false);
        }
    }
    // A platform whose near face is at z = `near`, spanning `bottom`..`top`.
    platform::GameObject* platformAhead(float near, float bottom = 0.8f, float top = 1.0f,
                                        const char* tag = "platform", int layer = kGroundLayer) {
        platform::GameObject* p =
            box("ledge", {0, (bottom + top) / 2, near + 1}, {2, top - bottom, 2}, layer);
        p->setTag(tag);
        return p;
    }
    // The platform joins the physics world with the detector held back, then one step runs.
    void settleThenStep() {
        dect->setEnabled(false);
        steps();
        dect->setEnabled(true);
        steps();
    }
    bool placedAt(Vec3 p) const {
        return Vec3::distance(player->transform().position(), p) < 1e-3f;
    }
};

struct EdgeCase {
    const char* name;
    float near, bottom, top;
    const char* tag;
    int layer;
    bool grounded;
    bool forward, backward;
    bool caught;
    float z;  // where the player is placed along the lane
};

TEST_F(ClimbLedgeTest, WhichEdgesCatchTheJumpAndWhereThePlayerGoes) {
    const EdgeCase cases[] = {
        {"facing forward: set back from the edge", 0.4f, 0.8f, 1, "platform", kGroundLayer, false,
         true, false, true, 0.3f},
        {"facing backward: set past the edge", 0.4f, 0.8f, 1, "platform", kGroundLayer, false,
         false, true, true, 0.6f},
        {"no facing: right at the edge", 0.4f, 0.8f, 1, "platform", kGroundLayer, false, false,
         false, true, 0.4f},
        {"forward wins when both are set", 0.4f, 0.8f, 1, "platform", kGroundLayer, false, true,
         true, true, 0.3f},
        {"on the ground nothing is caught", 0.4f, 0.8f, 1, "platform", kGroundLayer, true, true,
         false, false, 0},
        {"a wall the upper ray hits too is no edge", 0.4f, 0.8f, 3, "platform", kGroundLayer, false,
         true, false, false, 0},
        {"only objects tagged platform have edges", 0.4f, 0.8f, 1, "box", kGroundLayer, false, true,
         false, false, 0},
        {"an edge a whole unit away is out of reach", 0.95f, 0.8f, 1, "platform", kGroundLayer,
         false, true, false, false, 0},
        {"an edge beyond the rays is not seen", 1.2f, 0.8f, 1, "platform", kGroundLayer, false,
         true, false, false, 0},
        {"an edge on a layer the rays skip is not seen", 0.4f, 0.8f, 1, "platform", kOtherLayer,
         false, true, false, false, 0},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeJumper();
        platform::GameObject* p = platformAhead(c.near, c.bottom, c.top, c.tag, c.layer);
        life->groundedPlayer = c.grounded;
        facing->facingForward = c.forward;
        facing->facingBackward = c.backward;
        settleThenStep();
        if (c.caught) {
            EXPECT_TRUE(placedAt({0, 0.9f - kHead, c.z}))
                << player->transform().position().y << " " << player->transform().position().z;
            EXPECT_TRUE(life->isLedgeClimbing);
            EXPECT_FALSE(mover->enabled());
            ASSERT_FALSE(anim->fades.empty());
            EXPECT_EQ(anim->fades.back().first, platform::Animator::hash("hang idle"));
            EXPECT_FLOAT_EQ(anim->fades.back().second, 0.05f);
        } else {
            EXPECT_TRUE(placedAt(kStart));
            EXPECT_FALSE(life->isLedgeClimbing);
            EXPECT_TRUE(mover->enabled());
            EXPECT_TRUE(anim->fades.empty());
        }
        platform::destroy(p);
        platform::destroy(player);
        steps();
    }
}

TEST_F(ClimbLedgeTest, LedgeClimbEndsThePushAndTheMoverComesBackAfterItsDelay) {
    makeJumper();
    platformAhead(0.4f);
    facing->facingForward = true;
    life->isPushing = true;
    settleThenStep();
    ASSERT_TRUE(life->isLedgeClimbing);
    EXPECT_FALSE(life->isPushing);
    // Placed 0.3 higher, the lower ray passes over the platform: the climb starts once.
    steps(3);
    EXPECT_EQ(anim->fades.size(), 1u);
    EXPECT_FALSE(mover->enabled());
    tw.seconds(0.7f, kStep);
    EXPECT_FALSE(mover->enabled());
    tw.seconds(0.15f, kStep);
    EXPECT_TRUE(mover->enabled());
    // Something turns the mover off again; the controller's own delay brings it back 1.5 s
    // after the climb started.
    mover->setEnabled(false);
    tw.seconds(0.5f, kStep);
    EXPECT_FALSE(mover->enabled());
    tw.seconds(0.15f, kStep);
    EXPECT_TRUE(mover->enabled());
    EXPECT_TRUE(life->isLedgeClimbing) << "the climb ends with the clip's climbOffObj";
    life->climbOffObj();
    EXPECT_FALSE(life->isLedgeClimbing);
}

TEST_F(ClimbLedgeTest, AnEdgeThatStaysInReachRestartsTheClimbEveryStep) {
    makeJumper();
    // A taller edge: the first placement lifts the rays by 0.3 and the lower one still
    // hits below the top while the upper one passes over; the second lifts it clear.
    platformAhead(0.4f, 0.8f, 1.4f);
    facing->facingForward = true;
    settleThenStep();
    steps(3);
    EXPECT_EQ(anim->fades.size(), 2u);
    EXPECT_TRUE(placedAt({0, 0.9f, 0.3f})) << player->transform().position().y;
    EXPECT_TRUE(dect->isCallPending("enableCont"));
}

TEST_F(ClimbLedgeTest, MissingPartsAreReportedOnce) {
    // No facing detector: the player is caught right at the edge, and that is reported.
    makeJumper(false);
    game::PushPullDetector::inst = nullptr;
    platformAhead(0.4f);
    settleThenStep();
    EXPECT_TRUE(placedAt({0, 0.9f - kHead, 0.4f}));
    EXPECT_TRUE(tw.logged("JLedgeDect: no PushPullDetector on the player"));

    // No head marker: nothing is caught, one report for many steps.
    life->OffHanging();
    life->climbOffObj();
    moveTo(kStart);
    dect->headPosition = nullptr;
    steps(5);
    EXPECT_TRUE(placedAt(kStart));
    int reports = 0;
    for (const std::string& l : tw.logLines())
        reports += l.find("JLedgeDect: cast1, cast2, headPosition and player must be set") !=
                   std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(ClimbLedgeTest, WithoutAControllerNothingMoves) {
    makeJumper();
    platformAhead(0.4f);
    facing->facingForward = true;
    dect->setEnabled(false);
    steps();
    platform::destroy(life);
    dect->setEnabled(true);
    steps(2);
    EXPECT_FALSE(game::Life::inst);
    EXPECT_TRUE(placedAt(kStart));
    EXPECT_TRUE(dect->hit1) << "the rays still look";
}

}  // namespace
}  // namespace climb_test
