// The stone launcher on the C key, the pop-up trap it and the player spring, and the robot
// eye that spares a covered player.
#include <gtest/gtest.h>

#include <vector>

#include "HazardFixture.h"
#include "game/enemies/Botlife.h"
#include "game/enemies/pointTrapSc.h"
#include "game/enemies/stoneShooter.h"
#include "platform/Input.h"
#include "runtime/input/Devices.h"
#include "support/FakeAnimator.h"
#include "support/TestWorld.h"

using namespace hazardtest;

namespace {

// getBool on the animators below is asked by hash, so the parameter's name is hashed once here.
constexpr int kPop = platform::Animator::hash("pop");

// A world with a launcher and no player. The input devices are shared by the whole process, so
// they are reset both before and after: a key left down by one case would otherwise still be down
// in the next.
struct LauncherRig {
    testing_support::TestWorld tw;
    GameObject* stoneTemplate = nullptr;
    game::stoneShooter* shooter = nullptr;

    LauncherRig() {
        runtime::inputDevices().reset();
        // As a template it is not in play itself: stones() is empty until the first throw. The tag
        // set on it is how stones() picks out the thrown copies.
        stoneTemplate = tw.world().createObject("Stone", nullptr, /*isTemplate=*/true);
        stoneTemplate->setTag("stone");
        tw.add<platform::SphereCollider>(stoneTemplate)->radius = 0.2f;
        tw.add<platform::RigidBody>(stoneTemplate);
        GameObject* launchPoint = tw.object("LaunchPoint");
        launchPoint->transform().setPosition({0, 1, 0});
        shooter = tw.add<game::stoneShooter>(tw.object("Launcher"));
        shooter->LaunchPoint = &launchPoint->transform();
        shooter->stonePrefab = stoneTemplate;
    }
    ~LauncherRig() { runtime::inputDevices().reset(); }
    std::vector<platform::RigidBody*> stones() {
        std::vector<platform::RigidBody*> out;
        for (platform::RigidBody* b : platform::findAll<platform::RigidBody>())
            if (b->gameObject().compareTag("stone")) out.push_back(b);
        return out;
    }
    // Press and release each get a frame of their own, so the key ends up and the next call is a
    // new press.
    void pressC() {
        runtime::inputDevices().queueKey(Key::C, true);
        tw.frame();
        runtime::inputDevices().queueKey(Key::C, false);
        tw.frame();
    }
};

TEST(Launcher, CKeyThrowsOneStonePerPressAtTheLaunchAngle) {
    struct Case {
        float speed, angle;
        Vec3 velocity;
    };
    // The expected velocity is {0, speed * sin(angle), speed * cos(angle)}: 10 at 45 degrees gives
    // 7.071 up and 7.071 along the lane, 90 sends it all up, 0 all along +z.
    for (const Case c :
         {Case{10, 45, {0, 7.071f, 7.071f}}, Case{4, 90, {0, 4, 0}}, Case{6, 0, {0, 0, 6}}}) {
        LauncherRig l;
        l.shooter->launchSpeed = c.speed;
        l.shooter->launchAngle = c.angle;
        l.tw.frame();
        EXPECT_TRUE(l.stones().empty());
        // Queued by hand instead of through pressC because the key must stay down for the held
        // check. The stone is measured after this one frame, before its flight can change its
        // position and speed noticeably.
        runtime::inputDevices().queueKey(Key::C, true);
        l.tw.frame();
        const auto thrown = l.stones();
        ASSERT_EQ(thrown.size(), 1u) << c.angle;
        EXPECT_EQ(thrown[0]->transform().position(), Vec3(0, 1, 0));
        const Vec3 v = thrown[0]->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
        // Held down is one throw; each new press is another, and none is taken back.
        l.tw.frames(5);
        EXPECT_EQ(l.stones().size(), 1u);
        runtime::inputDevices().queueKey(Key::C, false);
        // The release needs its own frame, or the press that follows would be part of the same
        // hold.
        l.tw.frame();
        l.pressC();
        EXPECT_EQ(l.stones().size(), 2u);
    }
}

TEST(Launcher, WithoutItsStoneTemplateItReportsAndThrowsNothing) {
    LauncherRig l;
    l.shooter->stonePrefab = nullptr;
    l.pressC();
    EXPECT_TRUE(l.tw.logged("stoneShooter: no launch point or stone template set"));
    EXPECT_TRUE(l.stones().empty());
}

TEST(PopUpTrap, SpringsForThePlayerAndForAStoneButNothingElse) {
    LauncherRig l;
    // The trap's volume 3 m along the lane, where a stone thrown flat at 6 m/s passes.
    auto trapAt = [&](const char* name, float z) {
        GameObject* go = l.tw.object(name);
        go->transform().setPosition({0, 1, z});
        auto* box = l.tw.add<platform::BoxCollider>(go);
        box->isTrigger = true;
        box->size = {2, 2, 1};
        auto* anim = l.tw.add<testing_support::FakeAnimator>(go);
        auto* trap = l.tw.add<game::pointTrapSc>(go);
        trap->anim = anim;
        return anim;
    };
    testing_support::FakeAnimator* trap = trapAt("Trap", 3);
    // The stone leaves from height 1 and touches the volume's near face at z 2.5 after about 0.38
    // s. Falling at 9.8 m/s² it has dropped some 0.7 m by then, still inside the volume's height
    // of 0 to 2.
    l.shooter->launchSpeed = 6;
    l.shooter->launchAngle = 0;
    // Something untagged rolling through leaves it down.
    GameObject* crate = l.tw.object("Crate");
    crate->transform().setPosition({0, 1, 6});
    l.tw.add<platform::BoxCollider>(crate)->size = {0.5f, 0.5f, 0.5f};
    auto* crateBody = l.tw.add<platform::RigidBody>(crate);
    // Without gravity it keeps its height of 1, and the second that follows takes it from z 6 to
    // about z 0, right across the volume at z 2.5 to 3.5.
    crateBody->useGravity = false;
    crateBody->setVelocity({0, 0, -6});
    l.tw.seconds(1.0f);
    EXPECT_FALSE(trap->has("pop"));

    l.pressC();
    l.tw.seconds(1.0f);
    EXPECT_TRUE(trap->getBool(kPop));

    // The player's half needs a real player, which LauncherRig does not have. This volume spans z
    // 1 to 2, ahead of the start at z 0.
    HazardRig h;
    GameObject* zone = h.zone("Trap", 1.5f);
    auto* anim = h.r.tw.add<testing_support::FakeAnimator>(zone);
    h.r.tw.add<game::pointTrapSc>(zone)->anim = anim;
    h.start();
    h.r.key(Key::D, true);
    h.r.secondsOf(1.0f);
    EXPECT_TRUE(anim->getBool(kPop));
    // Springing the trap does not kill by itself.
    EXPECT_FALSE(h.life().dead);
}

TEST(RobotEye, SparesACoveredPlayerAndShootsOnceWhenUncovered) {
    HazardRig h;
    GameObject* zone = h.zone("Eye", 1.5f);
    auto* eye = h.r.tw.add<game::Botlife>(zone);
    eye->respawn = h.respawnSys;
    GameObject* lamp = h.r.tw.object("EyeLight", zone);
    auto* light = h.r.tw.add<platform::Light>(lamp);
    light->range = 2;
    eye->bot_eye = light;
    // Set directly, with no cart in the level, and before the start so that the first crossing is
    // already covered.
    eye->player_is_covered = true;
    h.start();

    // Walks right through the watched stretch inside the cart.
    h.r.key(Key::D, true);
    h.r.secondsOf(1.5f);
    h.r.key(Key::D, false);
    EXPECT_FALSE(h.life().dead);
    EXPECT_EQ(h.r.plays("shootRay"), 0);
    // No delayed call is left waiting that could still shoot after the player has passed.
    EXPECT_FALSE(eye->isCallPending());

    // Out of the cart, back and in again.
    eye->player_is_covered = false;
    // The cover is already off, so this walk back can draw the shot too. If it does, walkUntilDead
    // returns after a single step, and the count of one shot holds either way.
    h.r.key(Key::A, true);
    h.r.secondsOf(1.5f);
    h.r.key(Key::A, false);
    h.walkUntilDead();
    ASSERT_TRUE(h.life().dead);
    EXPECT_EQ(h.r.plays("shootRay"), 1);
    // Revived at the respawn point, out of the eye's stretch, and left alive there.
    h.r.secondsOf(2.6f);
    EXPECT_FALSE(h.life().dead);
    // Counted from log lines ending in "respawn called", which is why HazardRig switches the debug
    // logs on.
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_EQ(h.r.plays("shootRay"), 1);

    // The operation is called by name on the zone, while the light sits on its child object and is
    // given to the eye as bot_eye.
    EXPECT_EQ(platform::callOperation(*zone, "flash"), 1);
    EXPECT_EQ(light->range, 10.0f);
}

}  // namespace
