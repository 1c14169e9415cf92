// The gunman and the drain: he shoots a player within 4 m unless the player is in the drain
// or hiding in its trash can; a shot costs one life and puts him back at his post; the chase
// volume starts the chase once per run; hiding in the trash can makes him walk away.
#include <gtest/gtest.h>

#include <string>

#include "HazardFixture.h"
#include "game/enemies/DrainLvlManag.h"
#include "game/enemies/EnermyLife.h"
#include "game/enemies/EnermyTriggerSc.h"
#include "platform/Navigation.h"
#include "runtime/animation/Animator.h"

using namespace hazardtest;

namespace {

// The chase's sounds, made before the world and gone after it, as loaded clips are.
struct ChaseClips {
    std::unique_ptr<platform::AudioClip> drumClip = lifetest::silentClip("drum");
    std::unique_ptr<platform::AudioClip> susClip2 = lifetest::silentClip("sus");
};

struct GunmanRig : ChaseClips, HazardRig {
    GameObject* gunman = nullptr;
    game::EnermyLife* enemy = nullptr;
    platform::NavigationAgent* agent = nullptr;
    platform::Animator* anim = nullptr;
    platform::ParticleSystem* flash = nullptr;
    platform::ParticleSystem* blood = nullptr;
    GameObject* drainObj = nullptr;
    game::DrainLvlManag* drain = nullptr;
    GameObject* trashObj = nullptr;
    GameObject* chaseObj = nullptr;
    game::EnermyTriggerSc* chase = nullptr;
    GameObject* stopPoint = nullptr;
    GameObject* returnPoint = nullptr;

    // The player starts at z 0; the drain's respawn point is at z -3. Volumes are 1 m deep
    // unless resized; a z of nullopt leaves the volume far behind, out of the way.
    GunmanRig(float post, float drainZ, float drainDepth = 1.0f, float trashZ = -15.0f,
              float chaseZ = -18.0f, float stopZ = 0.0f, Vec3 returnAt = {0, 0, 18})
        : HazardRig(false) {
        for (const platform::AudioClip* clip : {drumClip.get(), susClip2.get()}) {
            game::Sound snd;
            snd.name = clip->name;
            snd.clip.ptr = clip;
            r.player->getComponent<game::AudioManager>()->sounds.push_back(snd);
        }
        auto* walk = r.tw.add<platform::NavWalkable>(r.ground);
        walk->size = {4, 1, 40};

        GameObject* bloodObj = r.tw.object("blood", r.player);
        blood = r.tw.add<platform::ParticleSystem>(bloodObj);
        blood->playOnAwake = false;
        life().blood = blood;

        respawnPoint = r.tw.object("RespawnPoint");
        respawnPoint->transform().setPosition({0, 0, -3});
        drainObj = zone("Drain", drainZ);
        drainObj->getComponent<platform::BoxCollider>()->size = {3, 3, drainDepth};
        respawn = r.tw.add<game::Respawn>(drainObj);
        respawn->respawnPoint = &respawnPoint->transform();
        drain = r.tw.add<game::DrainLvlManag>(drainObj);
        returnPoint = r.tw.object("ReturnPoint");
        returnPoint->transform().setPosition(returnAt);
        drain->returnPos = &returnPoint->transform();
        trashObj = zone("TrashCan", trashZ);
        r.tw.add<game::trashCanTrigger>(trashObj);
        chaseObj = zone("ChaseTrigger", chaseZ);
        chase = r.tw.add<game::EnermyTriggerSc>(chaseObj);

        stopPoint = r.tw.object("StopPoint");
        stopPoint->transform().setPosition({0, 0, stopZ});

        gunman = r.tw.object("Gunman");
        gunman->setActive(false);
        gunman->transform().setPosition({0, 0, post});
        agent = r.tw.add<platform::NavigationAgent>(gunman);
        auto* animator = r.tw.add<runtime::AnimatorComponent>(gunman);
        std::string err;
        animator->controller.ptr =
            runtime::Assets::load<runtime::AnimatorController>("animators/gunman.json", err);
        EXPECT_NE(animator->controller.ptr, nullptr) << err;
        anim = animator;
        GameObject* muzzle = r.tw.object("Muzzle", gunman);
        muzzle->transform().setLocalPosition({0, 1.4f, 0.6f});
        muzzle->transform().setLocalRotation(platform::Quat::euler(0, 180, 0));
        flash = r.tw.add<platform::ParticleSystem>(muzzle);
        flash->playOnAwake = false;
        enemy = r.tw.add<game::EnermyLife>(gunman);
        enemy->gundir = &muzzle->transform();
        enemy->muzzleFlash = flash;
        enemy->eneStopPos = &stopPoint->transform();
    }

    // The player settles on the ground first; the gunman wakes after, unless told to wait.
    void begin(bool wakeGunman = true) {
        platform::Navigation::rebuild();
        start();
        if (wakeGunman) gunman->setActive(true);
    }
    Vec3 gunmanPos() const { return gunman->transform().position(); }
    float alongLane(Vec3 a, Vec3 b) const { return std::abs(a.z - b.z); }
    // Walks along +z (or -z) until `done` or `seconds` pass.
    template <class F>
    void walkUntil(platform::Key k, F done, float seconds) {
        r.key(k, true);
        for (float t = 0; t < seconds && !done(); t += kStep) r.steps(1);
        r.key(k, false);
        r.steps(1);
    }
};

TEST(Gunman, ShootsWithinFourMetresUnlessThePlayerIsInTheDrainOrItsTrashCan) {
    struct Case {
        const char* name;
        float post;  // the gunman's post, along the lane from the player
        bool inDrain, inTrashCan, alreadyDead, shot;
    };
    for (const Case& c : {
             Case{"3 m, in the open", 3.0f, false, false, false, true},
             Case{"3.8 m, in the open", 3.8f, false, false, false, true},
             Case{"4.5 m, in the open", 4.5f, false, false, false, false},
             Case{"3 m, in the drain", 3.0f, true, false, false, false},
             Case{"3 m, in the trash can in the drain", 3.0f, true, true, false, false},
             Case{"3 m, already dead", 3.0f, false, false, true, false},
         }) {
        SCOPED_TRACE(c.name);
        // The stop point is his post: sent there by the drain, he stays where he is.
        GunmanRig h(c.post, c.inDrain ? 0.0f : -12.0f, 1.0f, c.inTrashCan ? 0.0f : -15.0f, -18.0f,
                    c.post);
        h.begin(false);
        if (c.alreadyDead) h.life().dead = true;
        h.gunman->setActive(true);
        h.r.secondsOf(0.2f);
        const bool firing = h.anim->getBool("shoot");
        EXPECT_EQ(firing, c.shot);
        EXPECT_EQ(h.enemy->isCallPending("deadDelay"), c.shot);
        EXPECT_EQ(h.drain->isCallPending("respawn"), c.shot);
        EXPECT_EQ(h.flash->isPlaying(), c.shot);
        h.r.secondsOf(0.3f);
        EXPECT_EQ(h.life().dead, c.shot || c.alreadyDead);
        EXPECT_EQ(h.blood->isPlaying(), c.shot);
        EXPECT_NEAR(h.alongLane(h.gunmanPos(), {0, 0, c.post}), 0.0f, 0.05f);
    }
}

TEST(Gunman, OneShotCostsOneLifeAndPutsHimBackAtHisPostNotChasing) {
    // He stands 8 m ahead; the player walks up to him with no chase on.
    GunmanRig h(8.0f, -12.0f);
    h.begin();
    const Vec3 post = h.gunmanPos();
    h.walkUntil(
        Key::D, [&] { return h.anim->getBool("shoot"); }, 4.0f);
    ASSERT_TRUE(h.anim->getBool("shoot"));
    EXPECT_LT(h.enemy->distance, game::EnermyLife::kShotDistance);
    EXPECT_GT(h.enemy->distance, 3.0f) << "shot as soon as he is within 4 m";
    EXPECT_FALSE(h.life().dead) << "the player falls 0.3 s after the shot";
    // Still firing frame after frame, he keeps one death and one respawn pending.
    h.r.secondsOf(0.35f);
    EXPECT_TRUE(h.life().dead);
    EXPECT_FALSE(h.drain->gotshot);
    EXPECT_FALSE(h.life().isCrounching);
    h.r.secondsOf(0.8f);
    EXPECT_FALSE(h.anim->getBool("shoot"));
    EXPECT_FALSE(h.anim->getBool("run"));

    h.r.secondsOf(2.0f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.05f);
    EXPECT_NEAR((h.gunmanPos() - post).magnitude(), 0.0f, 0.05f);
    EXPECT_EQ(h.enemy->originalPOs, post);
    EXPECT_FLOAT_EQ(h.enemy->KilldistanceThreshole, 5.0f);
    EXPECT_FALSE(h.chase->startEnermy);
    // He stays at his post while the player stands clear.
    h.r.secondsOf(2.0f);
    EXPECT_NEAR((h.gunmanPos() - post).magnitude(), 0.0f, 0.05f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
}

TEST(Gunman, TheChaseStartsOncePerRunAndTheDrainEndsIt) {
    // Chase volume at z 1.5, the drain from z 4 to 7, the gunman 16 m ahead, his stop point
    // at z 9, 2 m past the drain's far side.
    GunmanRig h(16.0f, 5.5f, 3.0f, -15.0f, 1.5f, 9.0f);
    h.begin();
    const Vec3 post = h.gunmanPos();
    h.walkUntil(
        Key::D, [&] { return h.chase->startEnermy; }, 2.0f);
    ASSERT_TRUE(h.chase->startEnermy);
    EXPECT_FLOAT_EQ(h.life().playerSpeed, 2.8f);
    EXPECT_TRUE(h.chase->isCallPending("delayDrum"));
    h.r.secondsOf(0.2f);
    EXPECT_TRUE(h.anim->getBool("run"));
    EXPECT_LT(h.gunmanPos().z, post.z - 0.2f) << "he runs at the player";
    // Back into the volume during the same chase: nothing starts again.
    h.walkUntil(
        Key::A, [&] { return false; }, 0.5f);
    h.walkUntil(
        Key::D, [&] { return h.drain->isINDrain; }, 3.0f);
    ASSERT_TRUE(h.drain->isINDrain);
    EXPECT_NEAR(h.life().playerSpeed, 2.4f, 0.05f) << "the speed-up ends";
    h.walkUntil(
        Key::D, [&] { return h.r.pos().z > 6.2f; }, 2.0f);
    h.r.secondsOf(1.8f);
    EXPECT_EQ(h.r.plays("sus"), 1);
    EXPECT_EQ(h.r.plays("drum"), 1);
    EXPECT_FALSE(h.chase->startEnermy);
    EXPECT_FALSE(h.r.soundPlaying("drum")) << "the drums stop in the drain";

    // Held at the stop point, within 4 m of the player, who is safe in the drain.
    h.r.secondsOf(3.0f);
    EXPECT_LT(h.alongLane(h.gunmanPos(), {0, 0, 9}), 1.1f);
    EXPECT_LT(h.enemy->distance, game::EnermyLife::kShotDistance);
    EXPECT_FALSE(h.life().dead);
    EXPECT_FALSE(h.enemy->returning) << "no trash can, no giving up";

    // Stepping out towards him is a shot; after the respawn the chase can start again.
    h.walkUntil(
        Key::D, [&] { return h.anim->getBool("shoot"); }, 2.0f);
    ASSERT_TRUE(h.anim->getBool("shoot"));
    h.r.secondsOf(3.2f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_NEAR((h.gunmanPos() - post).magnitude(), 0.0f, 0.05f);
    EXPECT_FALSE(h.drain->isINDrain);
    h.r.secondsOf(3.0f);  // the respawn's input delay and guard
    h.walkUntil(
        Key::D, [&] { return h.chase->startEnermy; }, 3.0f);
    ASSERT_TRUE(h.chase->startEnermy);
    h.r.secondsOf(1.7f);
    EXPECT_EQ(h.r.plays("drum"), 2);
    EXPECT_EQ(h.r.plays("sus"), 2);
}

TEST(Gunman, HidingInTheTrashCanMakesHimWalkAwayAndVanish) {
    // The drain from z 3 to 7 with the trash can at z 6; the stop point at z 9, the point he
    // walks off to at z 17.
    GunmanRig h(14.0f, 5.0f, 4.0f, 6.0f, -18.0f, 9.0f, {0, 0, 17});
    h.begin();
    h.walkUntil(
        Key::D, [&] { return h.drain->isInTrashCan; }, 4.0f);
    ASSERT_TRUE(h.drain->isInTrashCan);
    ASSERT_TRUE(h.drain->isINDrain);
    // He comes to the stop point and gives up there.
    for (int i = 0; i < 600 && !h.enemy->returning; ++i) h.r.steps(1);
    ASSERT_TRUE(h.enemy->returning);
    EXPECT_LT(h.alongLane(h.gunmanPos(), {0, 0, 9}), 2.1f);
    EXPECT_EQ(h.enemy->returnPos, Vec3(0, 0, 17));
    EXPECT_FALSE(h.anim->getBool("run"));
    EXPECT_TRUE(h.enemy->isCallPending("DestroyEne"));
    h.r.secondsOf(5.1f);
    EXPECT_TRUE(h.anim->getBool("walk"));
    h.r.secondsOf(4.0f);
    EXPECT_GT(h.gunmanPos().z, 11.0f) << "walking away";
    EXPECT_FALSE(h.life().dead);
    h.r.secondsOf(11.0f);
    EXPECT_FALSE(game::EnermyLife::inst) << "gone 20 s after he gave up";
    // A later death brought back by the drain has no gunman left to reset.
    h.life().dead = true;
    h.drain->respawn();
    h.r.secondsOf(0.5f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_FALSE(h.life().dead);
    for (const auto& line : h.r.tw.logLines())
        if (line.find("ERROR") != std::string::npos) {
            EXPECT_EQ(line.find("ERROR climbsys"), line.find("ERROR")) << line;
        }
}

TEST(Gunman, TheDrainAndTheChaseVolumeOnlyAnswerThePlayer) {
    GunmanRig h(30.0f, -12.0f, 1.0f, -15.0f, -18.0f, 30.0f);
    h.begin();
    // Something else walks through every volume.
    GameObject* crate = h.r.tw.object("Crate");
    crate->transform().setPosition({0, 1, -12});
    auto* box = h.r.tw.add<platform::BoxCollider>(crate);
    box->size = {0.5f, 0.5f, 0.5f};
    auto* rb = h.r.tw.add<platform::RigidBody>(crate);
    rb->isKinematic = true;
    for (float z : {-12.0f, -15.0f, -18.0f}) {
        rb->movePosition({0, 1, z});
        h.r.steps(3);
    }
    EXPECT_FALSE(h.drain->isINDrain);
    EXPECT_FALSE(h.drain->isInTrashCan);
    EXPECT_FALSE(h.chase->startEnermy);
    EXPECT_FLOAT_EQ(h.life().playerSpeed, 2.8f) << "the player's own default is untouched";
}

}  // namespace
