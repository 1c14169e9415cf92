// The gun and its bullets: the pool growing and restarting its oldest bullet, when a bullet
// goes back after a hit (wall, robot) or after a flight through nothing, the robot's damage,
// and which presses fire.
#include <memory>
#include <string>
#include <vector>

#include "WeaponRig.h"
#include "game/audio/attachSound.h"
#include "game/enemies/RobotHitGlow.h"
#include "game/enemies/robotController.h"
#include "game/level/camShaker.h"
#include "game/weapons/BulletPool.h"
#include "game/weapons/bulletSc.h"
#include "game/weapons/gunSc.h"
#include "platform/Audio.h"
#include "platform/CameraRig.h"
#include "platform/Engine.h"
#include "platform/Particles.h"
#include "platform/Physics.h"

using namespace weapontest;

namespace {

// Runs the gun, its bullet pool and its bullets in a simulated world and checks the outcome frame
// by frame. A test builds a GunRig, which waits until the pool exists and is filled. It then fires
// by calling Shoot() or by queuing input, steps frames and reads the pool's lists, the bullet's
// fields and the target's blood. Queued input takes effect only when a frame runs, so a press is
// followed by a frame before anything is checked. The pool is reached through the static
// BulletPool::inst, and WeaponRig's destructor clears the input state that one case could leave
// for the next.
constexpr float kMuzzleZ = 0.5f;

// Clips outlive the world, as loaded assets do in a run.
struct ShotClip {
    std::unique_ptr<platform::AudioClip> shotClip = std::make_unique<platform::AudioClip>();
};

// ShotClip comes first in the base list on purpose. Bases are built in order and destroyed in
// reverse, so the clip is still there while WeaponRig's world and the audio source using it are
// torn down. Swapping the two would leave the source with a dangling clip pointer.
struct GunRig : ShotClip, WeaponRig {
    GameObject* bulletTemplate = nullptr;
    GameObject* gunObject = nullptr;
    platform::Transform* muzzle = nullptr;
    game::gunSc* gunComp = nullptr;
    platform::ParticleSystem* flash = nullptr;
    platform::AudioSource* source = nullptr;

    GunRig() {
        shotClip->name = "shootRay";
        // As many silent samples as the sample rate, one second for a mono clip. The longest press
        // below is held 30 frames, half a second, so the sound is still playing when it is
        // checked.
        shotClip->samples.assign(platform::AudioClip::kSampleRate, 0.0f);
        manager.owns = true;
        // The bullet as its template has it: a small sphere, no gravity, its sparks.
        bulletTemplate = tw.object("Bullet");
        bulletTemplate->setTag("bullet");
        tw.add<platform::SphereCollider>(bulletTemplate)->radius = 0.05f;
        auto* body = tw.add<platform::RigidBody>(bulletTemplate);
        body->mass = 0.05f;
        body->useGravity = false;
        auto* bullet = tw.add<game::bulletSc>(bulletTemplate);
        GameObject* sparks = tw.object("Sparks", bulletTemplate);
        bullet->sparkle = tw.add<platform::ParticleSystem>(sparks);
        bullet->sparkle->playOnAwake = false;
        bullet->sparkle->stop();
        // Switched off so the template itself does not fly or collide. The pool's copies are
        // activated when they are fired.
        bulletTemplate->setActive(false);

        gunObject = gun;
        GameObject* m = tw.object("Muzzle", gunObject);
        // The muzzle's x and y are the ones target() uses, so a shot straight ahead meets whatever
        // stands in the lane.
        m->transform().setPosition({0, 1, kMuzzleZ});
        muzzle = &m->transform();
        gunComp = tw.add<game::gunSc>(gunObject);
        gunComp->bulletPrefab = bulletTemplate;
        gunComp->gunTransform = muzzle;
        gunComp->force = 1.0f;  // 20 m/s for the 50 g bullet
        flash = tw.add<platform::ParticleSystem>(tw.object("Flash", gunObject));
        flash->playOnAwake = false;
        flash->stop();  // it started when it was added
        gunComp->flash = flash;
        GameObject* speaker = tw.object("GunSound", gunObject);
        source = tw.add<platform::AudioSource>(speaker);
        source->playOnAwake = false;
        auto* snd = tw.add<game::attachSound>(speaker);
        snd->clip.ptr = shotClip.get();
        snd->source = source;
        gunComp->sound = snd;
        // Index 2 is the gun at rest. Index 3 shows the gun too, but the cycle leaves it again in
        // the next frame.
        swap->weaponIndex = 2;
        // The gun makes the pool in its first frame; the pool fills in its own, the next.
        frames(2);
    }
    // Valid only once the constructor's two frames have run, since inst is dereferenced without a
    // check.
    game::BulletPool& pool() { return *game::BulletPool::inst; }
    // Counts the bullets that are active, which includes one that has hit something and is waiting
    // to go back. The test on `b` passes over entries whose object has been destroyed.
    int inFlight() {
        int n = 0;
        for (auto& b : pool().allBullets) n += b && b->activeSelf();
        return n;
    }
    // A wall or a robot across the lane, `z` ahead of the muzzle.
    GameObject* target(const char* name, const char* tag, float z) {
        // The box is 0.2 deep, so its near face is 0.1 closer than `z`. With z = 2 a bullet of
        // radius 0.05 travels 1.85 m, about 0.09 s or 6 frames at 20 m/s.
        GameObject* go = tw.object(name);
        go->setTag(tag);
        go->transform().setPosition({0, 1, kMuzzleZ + z});
        tw.add<platform::BoxCollider>(go)->size = {2, 2, 0.2f};
        return go;
    }
    // Lets go first, so the button goes down anew even if an earlier press was never released.
    // Both events are only queued and the caller must run a frame.
    void click() {
        release();
        dev.queueMouseButton(platform::kMouseLeft, true);
    }
};

TEST(BulletPool, MakesTwentyGrowsOneAtATimeAndRestartsTheOldestAtFifty) {
    GunRig r;
    ASSERT_TRUE(game::BulletPool::inst);
    EXPECT_EQ(r.pool().allBullets.size(), 20u);
    EXPECT_EQ(r.pool().availableBullets.size(), 20u);
    EXPECT_EQ(r.inFlight(), 0);
    // One shot a frame makes 50 shots in under a second, well inside the 5 s flight, so no bullet
    // comes back to be reused and the pool has to grow.
    for (int shot = 1; shot <= 50; ++shot) {
        r.gunComp->Shoot();
        r.frame();
        // The first 20 shots use up the bullets made in advance. From then on each shot adds one:
        // shot 21 gives 21 bullets, shot 50 gives 50.
        const std::size_t expected = shot <= 20 ? 20u : static_cast<std::size_t>(shot);
        ASSERT_EQ(r.pool().allBullets.size(), expected) << "shot " << shot;
        ASSERT_EQ(r.inFlight(), shot) << "shot " << shot;
    }
    EXPECT_TRUE(r.pool().availableBullets.empty());
    // The 51st shot restarts the oldest bullet, still in flight, from the muzzle.
    GameObject* oldest = r.pool().allBullets.front().get();
    // The first bullet has flown for about 50 frames, some 16 m at 20 m/s, so finding it at the
    // muzzle afterwards proves that it was moved.
    EXPECT_GT(oldest->transform().position().z, kMuzzleZ + 10);
    r.gunComp->Shoot();
    EXPECT_EQ(r.pool().allBullets.size(), 50u);
    // allBullets runs from oldest to newest shot, so a restarted bullet has to move from the front
    // to the back. Otherwise the next shot would take the same one again.
    EXPECT_EQ(r.pool().allBullets.back().get(), oldest);
    EXPECT_TRUE(oldest->activeSelf());
    EXPECT_NEAR(oldest->transform().position().z, kMuzzleZ, 1e-4f);
    // A new flight: its clock starts again.
    EXPECT_FLOAT_EQ(oldest->getComponent<game::bulletSc>()->spawnTime, platform::Time::time());
}

TEST(BulletPool, ReturningTwiceQueuesOnceAndStrangersAreIgnored) {
    GunRig r;
    r.gunComp->Shoot();
    GameObject* b = r.pool().allBullets.front().get();
    ASSERT_TRUE(b->activeSelf());
    r.pool().ReturnBullet(b);
    r.pool().ReturnBullet(b);
    // The shot left 19 available and the first return makes 20. A second entry for the same bullet
    // would make 21 and let two shots share one object.
    EXPECT_EQ(r.pool().availableBullets.size(), 20u);
    EXPECT_FALSE(b->activeSelf());
    r.pool().ReturnBullet(r.tw.object("NotABullet"));
    r.pool().ReturnBullet(nullptr);
    EXPECT_EQ(r.pool().availableBullets.size(), 20u);
}

TEST(BulletPool, ASecondPoolRemovesItself) {
    GunRig r;
    GameObject* second = r.tw.object("SecondPool");
    r.tw.add<game::BulletPool>(second);
    // No frame runs in between, so the extra pool's object must already be gone when add()
    // returns.
    EXPECT_FALSE(second->alive());
    EXPECT_TRUE(game::BulletPool::inst);
}

TEST(Bullet, GoesBackAfterItsHitOrItsFlight) {
    struct Case {
        const char* target;  // nullptr: nothing in the way
        float returnAfterHit;
        float damage;
    };
    // The first two return times count from the hit: 0.3 s for a wall, 2 s for a robot. With
    // nothing in the way the bullet goes back 5 s after it was fired.
    for (const Case c : {Case{"Wall", 0.3f, 0}, Case{"Robot", 2.0f, 10}, Case{nullptr, 0, 0}}) {
        GunRig r;
        const std::string name = c.target ? c.target : "nothing";
        game::robotController* robot = nullptr;
        game::RobotHitGlow* glow = nullptr;
        if (c.target) {
            const bool isRobot = name == "Robot";
            GameObject* t = r.target(c.target, isRobot ? "Robot" : "Untagged", 2.0f);
            if (isRobot) {
                robot = r.tw.add<game::robotController>(t);
                glow = r.tw.add<game::RobotHitGlow>(t);
            }
        }
        r.click();
        r.frame();
        r.release();
        ASSERT_EQ(r.inFlight(), 1) << name;
        GameObject* b = r.pool().allBullets.front().get();
        auto* bullet = b->getComponent<game::bulletSc>();
        const float fired = platform::Time::time();
        float hitAt = -1;
        // The 6 s limit is longer than the longest expected flight, so a bullet that never returns
        // fails the assertion below instead of looping forever.
        while (b->activeSelf() && platform::Time::time() - fired < 6.0f) {
            r.frame();
            // Keeps the first frame in which the hit is seen. The time is read after the frame, so
            // it can be late by about 1/60 s, which the 0.05 s tolerance covers.
            if (hitAt < 0 && bullet->hitTarget) hitAt = platform::Time::time();
        }
        ASSERT_FALSE(b->activeSelf()) << name;
        const float back = platform::Time::time();
        if (c.target) {
            ASSERT_GT(hitAt, 0) << name;
            EXPECT_NEAR(back - hitAt, c.returnAfterHit, 0.05f) << name;
        } else {
            EXPECT_LT(hitAt, 0);
            EXPECT_NEAR(back - fired, 5.0f, 0.05f);
        }
        if (robot) {
            EXPECT_FLOAT_EQ(robot->blood, 100 - c.damage);
            // The bullet is already back in the pool here, so the remembered glow outlasts its
            // return.
            EXPECT_EQ(bullet->cachedRobotGlow.get(), glow);
        }
        EXPECT_EQ(r.pool().availableBullets.size(), 20u) << name;
    }
}

TEST(Bullet, RememberTheRobotItHitForTheRestOfTheFlight) {
    GunRig r;
    GameObject* t = r.target("Robot", "Robot", 2.0f);
    auto* robot = r.tw.add<game::robotController>(t);
    auto* glow = r.tw.add<game::RobotHitGlow>(t);
    r.gunComp->Shoot();
    GameObject* b = r.pool().allBullets.front().get();
    auto* bullet = b->getComponent<game::bulletSc>();
    // The robot is reached after about 6 frames. The limit of 30 only ends the loop if the hit
    // never comes.
    for (int i = 0; i < 30 && !bullet->hitTarget; ++i) r.frame();
    ASSERT_TRUE(bullet->hitTarget);
    EXPECT_EQ(bullet->cachedRobotController.get(), robot);
    EXPECT_EQ(bullet->cachedRobotGlow.get(), glow);
    EXPECT_TRUE(bullet->sparkle->isPlaying());
    // The sparks are over after 0.35 s, while the bullet still has most of its 2 s to wait.
    r.tw.seconds(0.35f);
    EXPECT_FALSE(bullet->sparkle->isPlaying());
    EXPECT_TRUE(b->activeSelf()) << "a robot hit keeps the bullet out for 2 s";
}

TEST(Bullet, AfterAWallARobotStillTakesItsTenAndLaterWallsAreIgnored) {
    GunRig r;
    // Both targets stand out of reach: in the 0.35 s of this test the bullet flies about 7 m. The
    // only contacts are those handed to onCollisionEnter below.
    GameObject* wall = r.target("Wall", "Untagged", 30);
    GameObject* robotObject = r.target("Robot", "Robot", 40);
    auto* robot = r.tw.add<game::robotController>(robotObject);
    r.gunComp->Shoot();
    GameObject* b = r.pool().allBullets.front().get();
    auto* bullet = b->getComponent<game::bulletSc>();
    platform::Collision hitWall;
    hitWall.gameObject = wall;
    platform::Collision hitRobot;
    hitRobot.gameObject = robotObject;
    bullet->onCollisionEnter(hitWall);
    EXPECT_TRUE(bullet->hitTarget);
    r.tw.seconds(0.1f);
    // Had this contact restarted the 0.3 s wait, the bullet would stay out until 0.4 s and the
    // last check, at 0.35 s, would fail.
    bullet->onCollisionEnter(hitWall);  // a second wall contact: nothing more
    bullet->onCollisionEnter(hitRobot);
    bullet->onCollisionEnter(hitRobot);  // every robot contact counts
    EXPECT_FLOAT_EQ(robot->blood, 80);
    // The wall's return still comes first, about 0.3 s after it.
    r.tw.seconds(0.15f);
    EXPECT_TRUE(b->activeSelf());
    r.tw.seconds(0.1f);
    EXPECT_FALSE(b->activeSelf());
}

TEST(Gun, FiresOncePerPressOnlyWithTheGunOut) {
    struct Case {
        const char* name;
        int weaponIndex;
        bool paused;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*press)(GunRig&);
        int framesHeld;
        int shots;
    };
    auto mouse = [](GunRig& r) { r.dev.queueMouseButton(platform::kMouseLeft, true); };
    auto ctrl = [](GunRig& r) { r.dev.queueKey(Key::LeftCtrl, true); };
    auto rctrl = [](GunRig& r) { r.dev.queueKey(Key::RightCtrl, true); };
    auto tap = [](GunRig&) { game::MobileInputAdapter::SetFireInput(true); };
    auto trigger = [](GunRig& r) { r.dev.queuePadAxis(runtime::PadAxis::RightTrigger, 1); };
    auto lightTrigger = [](GunRig& r) { r.dev.queuePadAxis(runtime::PadAxis::RightTrigger, 0.4f); };
    const std::vector<Case> cases = {
        {"a held button fires once", 2, false, mouse, 30, 1},
        {"left control", 2, false, ctrl, 5, 1},
        {"right control", 2, false, rctrl, 5, 1},
        {"a touch fire tap", 2, false, tap, 5, 1},
        {"the pad's right trigger, held", 2, false, trigger, 30, 1},
        {"the trigger short of half way", 2, false, lightTrigger, 5, 0},
        {"the wrench out", 1, false, mouse, 5, 0},
        {"no weapon out", 0, false, mouse, 5, 0},
        {"paused", 2, true, mouse, 5, 0},
    };
    for (const Case& c : cases) {
        GunRig r;
        r.swap->weaponIndex = c.weaponIndex;
        r.manager.paused = c.paused;
        // Lets the chosen index and the pause take hold before the press arrives.
        r.frame();
        c.press(r);
        r.frames(c.framesHeld);
        EXPECT_EQ(r.inFlight(), c.shots) << c.name;
        // Sound and flash come with a shot and never without one.
        EXPECT_EQ(r.source->isPlaying(), c.shots > 0) << c.name;
        // The flash lasts 0.3 s, 18 frames at 60 a second. After the 30-frame presses it has
        // already stopped, so it is checked only for the short ones.
        if (c.framesHeld < 18) {
            EXPECT_EQ(r.flash->isPlaying(), c.shots > 0) << c.name;
        }
    }
}

TEST(Gun, EachNewPressFiresAgainAndTheFlashStopsAfterItsShot) {
    GunRig r;
    for (int press = 1; press <= 3; ++press) {
        r.click();
        // Three frames down and three up make 18 frames for the three presses, so no bullet has
        // returned yet and the number in flight equals the number of presses.
        r.frames(3);
        r.release();
        r.frames(3);
        EXPECT_EQ(r.inFlight(), press);
    }
    EXPECT_TRUE(r.flash->isPlaying());
    r.tw.seconds(0.35f);
    EXPECT_FALSE(r.flash->isPlaying());
}

TEST(Gun, AShotShakesTheCameraUntilItsFlashEnds) {
    GunRig r;
    auto* cam = r.tw.add<platform::VirtualCamera>(r.tw.object("WideCam"));
    auto* shaker = r.tw.add<game::camShaker>(r.tw.object("Shaker"));
    shaker->mainCam = cam;
    platform::NoiseOctave strong;
    strong.frequency = 5;
    strong.position = {0.5f, 0.5f, 0};
    // The shake profile has one octave and the camera starts with none, so the octave count tells
    // shaking from calm.
    shaker->my_volt_shake_noiseProfile.octaves.push_back(strong);
    r.frame();
    ASSERT_TRUE(cam->noiseProfile.octaves.empty());
    r.click();
    r.frame();
    ASSERT_EQ(cam->noiseProfile.octaves.size(), 1u);
    EXPECT_FLOAT_EQ(cam->noiseProfile.octaves[0].position.x, 0.5f);
    // The checks at 0.25 s and 0.35 s enclose the 0.3 s end of the shake.
    r.tw.seconds(0.25f);
    EXPECT_EQ(cam->noiseProfile.octaves.size(), 1u);
    r.tw.seconds(0.1f);
    EXPECT_TRUE(cam->noiseProfile.octaves.empty()) << "calm again 0.3 s after the shot";
}

TEST(Gun, WithNoTemplateItStillSoundsAndFiresNothing) {
    GunRig r;
    // Clears the pool's own template, so it can't make new bullets. The loop below destroys the
    // bullets but leaves their entries in allBullets, so GetBullet has to pass over them and
    // return null, and Shoot has to cope with that.
    game::BulletPool::inst->bulletPrefab = nullptr;
    for (auto& b : r.pool().allBullets) platform::destroy(b.get());
    r.gunComp->Shoot();
    r.frame();
    EXPECT_TRUE(r.source->isPlaying());
    EXPECT_TRUE(r.flash->isPlaying());
    EXPECT_EQ(r.pool().GetBullet({}, {}), nullptr);
}

}  // namespace
