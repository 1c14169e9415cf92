// The character mover: ground contact, walls, steps, edges, slopes, height changes, and the
// disabled mover that neither moves nor blocks.
#include <cmath>

#include "Fixture.h"

namespace physics_test {
namespace {

using platform::CharacterMover;
using platform::GameObject;
using platform::Physics;
using platform::Vec3;

class MoverTest : public PhysicsFixture {
  protected:
    GameObject* player = nullptr;
    CharacterMover* mover = nullptr;

    // Ground top at y = 0 spanning x in [-10, groundEnd]; the mover's feet start on it.
    void build(float groundEnd = 10.0f) {
        box("ground", {(groundEnd - 10) * 0.5f, -0.5f, 0}, {groundEnd + 10, 1, 10});
        player = object("player", {0, 0, 0});
        mover = tw.add<CharacterMover>(player);
        mover->center = {0, 1, 0};
        steps();
    }
    // n moves of `d`, each outside the physics step, one frame apart.
    unsigned walk(Vec3 d, int n) {
        unsigned flags = 0;
        for (int i = 0; i < n; ++i) {
            flags = mover->move(d);
            steps();
        }
        return flags;
    }
    Vec3 pos() const { return player->transform().position(); }
};

TEST_F(MoverTest, FlatGroundIsGroundedAndMovesFreely) {
    build();
    unsigned flags = walk({0.1f, 0, 0}, 10);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_EQ(flags, platform::kCollidedBelow);
    EXPECT_NEAR(pos().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pos().y, 0.0f, 2 * mover->skinWidth);
    // Velocity of the last move, per second of frame time.
    EXPECT_NEAR(mover->velocity().x, 0.1f * 60, 1e-2f);
    // Standing still still reports ground contact.
    mover->move({0, 0, 0});
    EXPECT_TRUE(mover->isGrounded());
}

TEST_F(MoverTest, WallStopsAndSlides) {
    build();
    box("wall", {2.5f, 1, 0}, {1, 4, 10});  // face at x = 2
    unsigned flags = walk({0.1f, 0, 0.05f}, 30);
    EXPECT_TRUE(flags & platform::kCollidedSides);
    EXPECT_NEAR(pos().x, 2.0f - mover->radius, 3 * mover->skinWidth);
    EXPECT_LT(pos().x, 2.0f - mover->radius);
    EXPECT_NEAR(pos().z, 1.5f, 0.05f);  // the sideways part carries on along the wall
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(pos().y, 0.0f, 2 * mover->skinWidth);
}

struct StepCase {
    const char* name;
    float stepHeight;
    bool climbs;
};

TEST_F(MoverTest, StepsBelowTheOffsetAreClimbedOthersBlock) {
    const StepCase cases[] = {
        {"low kerb", 0.1f, true},
        {"just under the offset", 0.25f, true},
        {"over the offset", 0.4f, false},
        {"a wall", 1.5f, false},
    };
    // Big moves and the small ones of a walk at 50 steps a second: the edge of the step must
    // not pass for a steep slope under the capsule's rounded foot.
    for (float move : {0.1f, 0.056f, 0.02f})
        for (const StepCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", moves of " + std::to_string(move));
            testing_support::TestWorld fresh;  // each case in its own world
            fresh.world().clock().fixedDeltaTime = kStep;
            GameObject* ground = fresh.object("ground");
            ground->transform().setPosition({0, -0.5f, 0});
            fresh.add<platform::BoxCollider>(ground)->size = {40, 1, 10};
            GameObject* step = fresh.object("step");
            step->transform().setPosition({3, c.stepHeight * 0.5f, 0});
            fresh.add<platform::BoxCollider>(step)->size = {4, c.stepHeight, 10};  // face at x = 1
            GameObject* p = fresh.object("player");
            auto* m = fresh.add<CharacterMover>(p);
            m->center = {0, 1, 0};
            m->stepOffset = 0.3f;
            fresh.frame(kStep);
            for (int i = 0; i < static_cast<int>(2.5f / move); ++i) {
                m->move({move, 0, 0});
                fresh.frame(kStep);
            }
            Vec3 at = p->transform().position();
            if (c.climbs) {
                EXPECT_GT(at.x, 2.3f);
                EXPECT_NEAR(at.y, c.stepHeight, 2 * m->skinWidth);
                EXPECT_TRUE(m->isGrounded());
            } else {
                EXPECT_LT(at.x, 1.0f);
                EXPECT_GT(at.x, 0.3f);
                EXPECT_NEAR(at.y, 0.0f, 2 * m->skinWidth);
            }
        }
}

TEST_F(MoverTest, WalkingOffAnEdgeLosesGround) {
    build(1.0f);
    walk({0.1f, 0, 0}, 5);
    EXPECT_TRUE(mover->isGrounded());
    walk({0.1f, 0, 0}, 15);  // the capsule's edge leaves the ground at x = 1.5
    EXPECT_FALSE(mover->isGrounded());
    EXPECT_NEAR(pos().x, 2.0f, 1e-3f);
    // With no gravity of its own the mover stays at its height: vertical motion is the game's.
    EXPECT_NEAR(pos().y, 0.0f, 2 * mover->skinWidth);
}

TEST_F(MoverTest, OwnGravityFallsAndLands) {
    build(1.0f);
    mover->gravity = {0, -9.81f, 0};
    box("lower", {5, -2.5f, 0}, {6, 1, 10});  // top at y = -2
    walk({0.1f, 0, 0}, 30);
    EXPECT_FALSE(mover->isGrounded());
    EXPECT_LT(pos().y, -0.5f);
    steps(60);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(pos().y, -2.0f, 2 * mover->skinWidth);
    EXPECT_NEAR(pos().x, 3.0f, 1e-3f);
    EXPECT_NEAR(mover->velocity().y, 0.0f, 0.5f);
    steps(5);
    EXPECT_NEAR(pos().y, -2.0f, 2 * mover->skinWidth);  // resting, not sinking
}

TEST_F(MoverTest, SlopesWithinTheLimitAreWalkedUpSteeperOnesAreNot) {
    build();
    // Ramps start at x = 1; one at 30 degrees on z = 0, one at 60 degrees on z = 20.
    auto ramp = [&](const char* name, float degrees, float z) {
        GameObject* r = box(name, {0, 0, z}, {8, 0.2f, 4});
        float a = degrees * platform::kDeg2Rad;
        // Rotated about z so its top face rises towards +x, its low edge at x = 1, y = 0.
        r->transform().setRotation(platform::Quat::euler(0, 0, degrees));
        r->transform().setPosition({1 + 4 * std::cos(a) - 0.1f * std::sin(a),
                                    4 * std::sin(a) + 0.1f * std::cos(a) - 0.1f, z});
    };
    ramp("gentle", 30, 0);
    GameObject* steepFloor = box("floor2", {0, -0.5f, 20}, {20, 1, 10});
    (void)steepFloor;
    ramp("steep", 60, 20);
    steps();
    walk({0.1f, 0, 0}, 30);
    EXPECT_GT(pos().x, 2.5f);
    EXPECT_GT(pos().y, 0.8f);  // climbed
    player->transform().setPosition({0, 0, 20});
    steps();
    walk({0.1f, 0, 0}, 30);
    EXPECT_LT(pos().y, 0.5f);  // did not climb
    EXPECT_LT(pos().x, 1.6f);
}

TEST_F(MoverTest, HeightAndCentreChangeAtRunTime) {
    build();
    box("ceiling", {3, 2, 0}, {2, 1, 10});  // underside at y = 1.5 from x = 2 to 4
    walk({0.1f, 0, 0}, 30);
    EXPECT_LT(pos().x, 2.0f);  // standing (2 tall) it cannot pass
    mover->height = 1.0f;
    mover->center = {0, 0.5f, 0};
    walk({0.1f, 0, 0}, 30);
    EXPECT_GT(pos().x, 4.0f);  // crouched it can
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(pos().y, 0.0f, 0.06f);
}

TEST_F(MoverTest, DisabledItNeitherMovesNorBlocks) {
    build();
    GameObject* crate = box("crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    body(crate);
    mover->setEnabled(false);
    EXPECT_EQ(mover->move({1, 0, 0}), 0u);
    EXPECT_NEAR(pos().x, 0.0f, 1e-6f);
    EXPECT_FALSE(mover->acceptsRootMotion());
    steps(90);
    EXPECT_LT(crate->transform().position().y, 0.5f);  // fell through where the capsule was
    EXPECT_FALSE(platform::Physics::raycast({-3, 1, 0}, {1, 0, 0}, 6.0f));
    mover->setEnabled(true);
    EXPECT_TRUE(mover->acceptsRootMotion());
    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({-3, 1, 0}, {1, 0, 0}, hit, 6.0f));
    EXPECT_EQ(hit.gameObject(), player);
}

TEST_F(MoverTest, RootMotionMovesWithCollisionWhileEnabledAndDirectlyOtherwise) {
    build();
    box("wall", {2.5f, 1, 0}, {1, 4, 10});
    for (int i = 0; i < 30; ++i) mover->applyRootMotion({0.1f, 0, 0}, platform::Quat::identity());
    EXPECT_LT(pos().x, 1.6f);
    mover->setEnabled(false);
    for (int i = 0; i < 30; ++i) mover->applyRootMotion({0.1f, 0, 0}, platform::Quat::identity());
    EXPECT_GT(pos().x, 4.0f);
}

TEST_F(MoverTest, TeleportedTransformIsFollowed) {
    build();
    player->transform().setPosition({5, 0, 0});
    walk({0.1f, 0, 0}, 1);
    EXPECT_NEAR(pos().x, 5.1f, 1e-4f);
    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({8, 1, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject(), player);
    EXPECT_NEAR(hit.distance, 8 - 5.1f - mover->radius, 5e-3f);
}

TEST_F(MoverTest, NonFiniteMovesAndRaysAreRefused) {
    build();
    walk({0.1f, 0, 0}, 1);
    const float nan = std::nanf("");
    EXPECT_EQ(mover->move({nan, 0, 0}), 0u);
    EXPECT_EQ(mover->move({0, Physics::kInfinity, 0}), 0u);
    EXPECT_NEAR(pos().x, 0.1f, 1e-5f);
    EXPECT_TRUE(tw.logged("non-finite displacement ignored"));
    walk({0.1f, 0, 0}, 1);
    EXPECT_NEAR(pos().x, 0.2f, 1e-5f);  // still works afterwards
    EXPECT_FALSE(Physics::raycast({0, nan, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, nan, 0}));
}

TEST_F(MoverTest, ProbesFromInsideTheCapsuleSeePastIt) {
    // The player's ground, ceiling and grab probes start inside its own capsule.
    build();
    box("ceiling", {0, 4, 0}, {4, 1, 4});
    box("crate", {1.5f, 0.5f, 0}, {1, 1, 1});
    steps();
    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({0, 0.1f, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "ground");
    EXPECT_NEAR(hit.distance, 0.1f, 2e-3f);
    ASSERT_TRUE(platform::Physics::raycast({0, 1.5f, 0}, {0, 1, 0}, hit, 5.0f));
    EXPECT_EQ(hit.gameObject()->name(), "ceiling");
    ASSERT_TRUE(platform::Physics::raycast({0.2f, 0.5f, 0}, {1, 0, 0}, hit, 3.0f));
    EXPECT_EQ(hit.gameObject()->name(), "crate");
    EXPECT_NEAR(hit.distance, 0.8f, 2e-3f);
}

}  // namespace
}  // namespace physics_test
