// The whole road with the player controller running: walk up to a crate, grab it from the
// grab probe's hit, push it and pull it along the lane, let go.
#include "PushFixture.h"
#include "game/input/MobileInputAdapter.h"

namespace push_test {
namespace {

using platform::GameObject;
using platform::Vec3;

struct WalkingRig {
    testing_support::TestWorld& tw;
    std::unique_ptr<runtime::AnimatorController> controller =
        parseController("player.json", kPlayerController);
    GameObject* player = nullptr;
    GameObject* crate = nullptr;
    game::Life* life = nullptr;
    game::MobileInputAdapter* input = nullptr;
    game::PushPullDetector* direction = nullptr;
    platform::FixedJoint* joint = nullptr;
    platform::RigidBody* crateBody = nullptr;
    platform::Animator* animator = nullptr;

    explicit WalkingRig(testing_support::TestWorld& world) : tw(world) {
        tw.world().clock().fixedDeltaTime = kStep;
        GameObject* ground = tw.object("ground");
        ground->transform().setPosition({0, -0.5f, 0});
        tw.add<platform::BoxCollider>(ground)->size = {10, 1, 60};

        player = tw.object("Player");
        player->setActive(false);
        player->setTag("Player");
        player->transform().setPosition({0, 0.2f, 0});
        auto* mover = tw.add<platform::CharacterMover>(player);
        mover->radius = 0.3f;
        mover->gravity = {0, -9.81f, 0};
        auto* body = tw.add<platform::RigidBody>(player);
        body->isKinematic = true;
        body->useGravity = false;
        joint = tw.add<platform::FixedJoint>(player);
        auto* anim = tw.add<runtime::AnimatorComponent>(player);
        anim->controller.ptr = controller.get();
        animator = anim;
        input = tw.add<game::MobileInputAdapter>(player);
        input->autoDetectMobile = false;
        input->useMobileInput = true;

        life = tw.add<game::Life>(player);
        life->standHeight = 1.8f;
        life->chrounchHeight = 1.0f;
        GameObject* grab = tw.object("raycaster1", player);
        grab->transform().setLocalPosition({0, 0.8f, 0.1f});
        life->raycaster1 = grab;
        GameObject* ray = tw.object("rayOrigin", player);
        ray->transform().setLocalPosition({0, 0.8f, 0.1f});
        auto* detector = tw.add<game::pushdetector>(player);
        detector->rayOrigin = &ray->transform();
        detector->distThreshole = 1.5f;
        direction = tw.add<game::PushPullDetector>(player);
        direction->cube = player;
        tw.add<game::kinematicControl>(player);
        player->setActive(true);

        crate = makeCrate(tw, 2.0f);
        crateBody = crate->getComponent<platform::RigidBody>();
    }

    float playerZ() const { return player->transform().position().z; }
    float crateZ() const { return crate->transform().position().z; }
    void hold(float x, float seconds) {
        input->movementInput = {x, 0};
        tw.seconds(seconds, kStep);
    }
};

TEST(PushWithController, WalkUpGrabPushPullAndLetGo) {
    testing_support::TestWorld tw;
    WalkingRig rig(tw);
    rig.hold(0, 1.0f);
    ASSERT_TRUE(rig.life->groundedPlayer);

    // Walk into the locked crate: it does not budge, and the grab probe finds it in reach.
    rig.hold(1, 1.5f);
    EXPECT_NEAR(rig.crateZ(), 2.0f, 1e-3f);
    EXPECT_TRUE(rig.crateBody->isKinematic);
    EXPECT_FALSE(rig.life->isPushing);
    ASSERT_TRUE(rig.life->ispullable);

    rig.life->pull();
    ASSERT_TRUE(rig.life->isPulling);
    ASSERT_EQ(rig.joint->connectedBody.get(), rig.crateBody);

    // Pushing: slow, facing kept, the push pose and "push2".
    float z0 = rig.crateZ();
    rig.hold(1, 1.0f);
    EXPECT_GT(rig.crateZ(), z0 + 0.3f);
    EXPECT_LT(rig.crateZ(), z0 + 0.7f);  // about 0.5 units per second, not 2.8
    EXPECT_TRUE(rig.life->isPushing);
    EXPECT_TRUE(rig.animator->getBool("push"));
    EXPECT_TRUE(rig.animator->getBool("push2"));
    EXPECT_FALSE(rig.animator->getBool("pull2"));

    // Pulling: the player walks backwards without turning, the crate comes along.
    z0 = rig.crateZ();
    rig.hold(-1, 1.0f);
    EXPECT_LT(rig.crateZ(), z0 - 0.3f);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 0, 1.0f);
    EXPECT_TRUE(rig.animator->getBool("pull2"));
    EXPECT_FALSE(rig.animator->getBool("push2"));
    EXPECT_FALSE(rig.life->isPushing);

    // Standing still with the crate: neither.
    rig.hold(0, 0.2f);
    EXPECT_FALSE(rig.animator->getBool("pull2"));
    EXPECT_FALSE(rig.animator->getBool("push2"));
    EXPECT_TRUE(rig.animator->getBool("pullidle"));

    // Let go: locked again, and walking back leaves it where it is.
    rig.life->pulloff();
    rig.tw.frame(kStep);
    EXPECT_TRUE(rig.crateBody->isKinematic);
    const float left = rig.crateZ();
    rig.hold(-1, 0.5f);
    EXPECT_NEAR(rig.crateZ(), left, 1e-3f);
}

TEST(PushWithController, GrabInTheAirLetsGo) {
    testing_support::TestWorld tw;
    WalkingRig rig(tw);
    rig.hold(0, 1.0f);
    rig.hold(1, 1.5f);
    ASSERT_TRUE(rig.life->ispullable);
    rig.life->groundedPlayer = false;  // as a jump would leave it
    rig.life->pull();
    EXPECT_FALSE(rig.life->isPulling);
    EXPECT_FALSE(rig.joint->connectedBody);
    EXPECT_TRUE(rig.crateBody->isKinematic);
}

}  // namespace
}  // namespace push_test
