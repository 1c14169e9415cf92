// The fat man on a strip of lane with a navigation mesh: the chase and its 4 m shot, the
// watch zones that see an upright player and miss a crouching one, the reset after a death
// (him at his post, the fence door back, the player respawned), and the walk-off after the
// player has gone over the cliff.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HazardFixture.h"
#include "game/enemies/FLTrigger.h"
#include "game/enemies/FatmanLife.h"
#include "game/enemies/FatmanManager.h"
#include "game/enemies/FatmanTrigger.h"
#include "game/enemies/fallTrigger.h"
#include "platform/Camera.h"
#include "platform/Navigation.h"
#include "platform/Particles.h"
#include "runtime/animation/Animator.h"
#include "runtime/core/Assets.h"

using namespace hazardtest;
using platform::Quat;

namespace {

// The clips outlive the world, as loaded assets do in a run.
struct FatmanClips {
    // The sounds registered below hold bare pointers to these clips, so the rig lists this struct
    // as its first base: bases are destroyed in reverse order, and the clips go only after the
    // world that plays them.
    std::unique_ptr<platform::AudioClip> fscreamClip = lifetest::silentClip("fscream");
    std::unique_ptr<platform::AudioClip> drumClip = lifetest::silentClip("drum");
    std::unique_ptr<platform::AudioClip> susClip2 = lifetest::silentClip("sus");
};

// Builds him, his manager, the fence door and the mesh strip around the fixture's player. The
// constructor only wires things up; a test may still add zones or set fields such as `body` before
// it calls start(). The raw pointers below are handles for the tests, which never delete through
// them.
struct FatmanRig : FatmanClips, HazardRig {
    GameObject* fatman = nullptr;
    game::FatmanLife* fl = nullptr;
    platform::NavigationAgent* agent = nullptr;
    platform::ParticleSystem* spark = nullptr;
    GameObject* manager = nullptr;
    game::FatmanManager* fm = nullptr;
    GameObject* door = nullptr;
    // The reset is checked against this position and rotation. The quarter turn differs from the
    // default rotation, so a reset that restored only the position would show.
    Vec3 post{0, 0, -14};
    Quat postRot = Quat::euler(0, 90, 0);

    // `withAgent` false leaves him standing where he is put, for the distance tests.
    explicit FatmanRig(bool withAgent = true) {
        // Each clip is registered under its own name, because both the game code and plays() ask
        // for sounds by name.
        auto* sounds = r.player->getComponent<game::AudioManager>();
        for (const platform::AudioClip* clip :
             {fscreamClip.get(), drumClip.get(), susClip2.get()}) {
            game::Sound snd;
            snd.name = clip->name;
            snd.clip.ptr = clip;
            sounds->sounds.push_back(snd);
        }
        // The strip is 4 m wide and 40 m long, room for the post at z = -14, the return point at z
        // = -16 and the whole chase between them and the player.
        auto* walk = r.tw.add<platform::NavWalkable>(r.ground);
        walk->size = {4, 1, 40};

        fatman = r.tw.object("Fatman");
        // He stays inactive until start(), so his components wake only once the agent, the
        // animator, the spark and whatever the test adds are in place.
        fatman->setActive(false);
        fatman->transform().setPosition(post);
        fatman->transform().setRotation(postRot);
        if (withAgent) agent = r.tw.add<platform::NavigationAgent>(fatman);
        auto* animator = r.tw.add<runtime::AnimatorComponent>(fatman);
        std::string err;
        // The real controller is loaded, so "shoot", "run" and "walk" are the parameters the game
        // ships with. A failed load is reported by EXPECT, since gtest's fatal assertions cannot
        // be used in a constructor.
        animator->controller.ptr =
            runtime::Assets::load<runtime::AnimatorController>("animators/fatman.json", err);
        EXPECT_NE(animator->controller.ptr, nullptr) << err;
        fl = r.tw.add<game::FatmanLife>(fatman);
        GameObject* sparkGo = r.tw.object("gunspark", fatman);
        spark = r.tw.add<platform::ParticleSystem>(sparkGo);
        // Without this the spark could be playing from the first frame, and isPlaying() would say
        // nothing about a shot.
        spark->playOnAwake = false;
        fl->gunspark = spark;

        manager = r.tw.object("FatmanManager");
        fm = r.tw.add<game::FatmanManager>(manager);
        auto* respawnHere = r.tw.add<game::Respawn>(manager);
        respawnHere->respawnPoint = &respawnPoint->transform();
        door = r.tw.object("FenceDoor");
        // The door keeps this position and its default rotation until a test moves it; the reset
        // test expects exactly these values back.
        door->transform().setPosition({-2, 1, -10});
        fm->fenceDoor = door;
    }

    // Hides the fixture's start() and ends by calling it. The mesh is rebuilt first, after the
    // walkable strip exists, so that the agent has something to walk on when the world starts to
    // run.
    void start() {
        fatman->setActive(true);
        platform::Navigation::rebuild();
        HazardRig::start();
    }
    // A watch zone across the lane at z.
    GameObject* watchZone(float z) {
        GameObject* go = zone("WatchZone", z);
        r.tw.add<game::FLTrigger>(go);
        return go;
    }
    bool shooting() const { return fl->animator->getBool("shoot"); }
    float zOf() const { return fatman->transform().position().z; }
};

TEST(Fatman, InAChaseHeShootsOnlyWithinFourMetresMeasuredOnAllThreeAxes) {
    struct Case {
        const char* what;
        Vec3 offset;  // from the player
        bool chasing;
        bool shoots;
    };
    // The range is the length of the whole offset. Across and along, 2.5 and 2.5 give about 3.54
    // m, which is a shot. Raised 3 m and 2.9 m back gives about 4.17 m, which is none, though the
    // lane distance alone would be within 4 m.
    const Case cases[] = {
        {"just inside, behind", {0, 0, -3.9f}, true, true},
        {"just outside, behind", {0, 0, -4.1f}, true, false},
        {"ahead of him", {0, 0, 3.5f}, true, true},
        {"across and along", {2.5f, 0, -2.5f}, true, true},
        {"close along the lane, but 3 m up", {0, 3, -2.9f}, true, false},
        {"far off", {0, 0, -10}, true, false},
        {"close, but not chasing", {0, 0, -2}, false, false},
    };
    for (const Case& c : cases) {
        FatmanRig h(/*withAgent=*/false);
        h.start();
        // Moved only after start, and relative to where the player stands by then, so the offset
        // holds for the one step that follows. The 0.02 m tolerance covers what the player shifts
        // in that step.
        h.fatman->transform().setPosition(h.r.pos() + c.offset);
        // The zone lies at z = 15, far from the player, so it cannot fire by itself. Its flag is
        // set by hand, as if the chase had begun there, to see whether the shot clears it.
        game::FatmanTrigger* trigger = h.r.tw.add<game::FatmanTrigger>(h.zone("Chase", 15));
        trigger->playerEntered = true;
        h.fl->followPlayer = c.chasing;
        h.r.steps(1);
        EXPECT_NEAR(h.fl->distance, c.offset.magnitude(), 0.02f) << c.what;
        EXPECT_EQ(h.shooting(), c.shoots) << c.what;
        EXPECT_EQ(h.fl->isCallPending("playerdie"), c.shoots) << c.what;
        EXPECT_EQ(h.spark->isPlaying(), c.shoots) << c.what;
        // A shot in a chase lets the chase trigger fire again after the death.
        EXPECT_EQ(trigger->playerEntered, !c.shoots) << c.what;
        // Longer than the 0.1 s between shot and death, so the pending call has run where there
        // was one, and a player who was not shot has had the same time to stay alive.
        h.r.secondsOf(0.2f);
        EXPECT_EQ(h.life().dead, c.shoots) << c.what;
        if (c.shoots) {
            EXPECT_FALSE(h.fl->followPlayer) << c.what;
            EXPECT_FALSE(h.shooting()) << c.what;
            // isEmitting() is asked here rather than isPlaying(), because sparks already in the
            // air may outlive the moment the emitter is stopped.
            EXPECT_FALSE(h.spark->isEmitting()) << c.what;
            EXPECT_TRUE(h.fm->isCallPending("respawn")) << c.what;
        }
    }
}

TEST(Fatman, HeRunsAtSevenInSightOrWithoutABodyAndAtTwentyOutOfSight) {
    struct Case {
        const char* what;
        bool withBody;
        float cameraZ;  // the camera at x = 12 looks across the lane at this z
        float speed;
    };
    // The last two rows share the camera at z = 30, 44 m along the lane from his post. Only the
    // body differs, so the fallback to the chase speed comes from the missing body and not from
    // the view.
    const Case cases[] = {
        {"his body in sight", true, -14, game::FatmanLife::kChaseSpeed},
        {"his body out of sight", true, 30, game::FatmanLife::kUnseenSpeed},
        {"no body to see", false, 30, game::FatmanLife::kChaseSpeed},
    };
    for (const Case& c : cases) {
        FatmanRig h;
        h.r.camera->setTag("MainCamera");
        h.r.camera->transform().setPosition({12, 1.5f, c.cameraZ});
        // Turned to look along -x, back from x = 12 across the lane, so the camera's z alone
        // decides whether he is in the picture.
        h.r.camera->transform().setRotation(Quat::euler(0, -90, 0));
        h.r.tw.add<platform::Camera>(h.r.camera);
        if (c.withBody) {
            GameObject* body = h.r.tw.object("Body", h.fatman);
            // A box about the size of a man gives the renderer an extent that the view can be
            // tested against.
            h.r.tw.add<platform::MeshRenderer>(body)->size = {0.9f, 1.9f, 0.9f};
            h.fl->body = body;
        }
        // The speed is read straight after start, with no chase begun: it depends on sight and not
        // on followPlayer.
        h.start();
        EXPECT_EQ(h.fl->bodyRenderer.get() != nullptr, c.withBody) << c.what;
        EXPECT_FLOAT_EQ(h.agent->speed, c.speed) << c.what;
    }
}

TEST(Fatman, AWatchZoneSeesAnUprightPlayerAndMissesACrouchingOneOrOneInAChase) {
    struct Case {
        const char* what;
        bool crouch;
        bool chasing;
        bool seen;
    };
    const Case cases[] = {
        {"upright", false, false, true},
        {"crouching", true, false, false},
        {"upright, but he is already chasing", false, true, false},
    };
    for (const Case& c : cases) {
        // No agent: he stays at his post, 14 m back, so a chase never reaches the shot.
        FatmanRig h(/*withAgent=*/false);
        h.watchZone(2.0f);
        h.start();
        if (c.crouch) {
            // The key is held for two steps and let go; the pose must last without it, as the walk
            // below holds only the forward key. The assertion stops the test if the crouch did not
            // take, since an upright player would make the case meaningless.
            h.r.key(Key::S, true);
            h.r.steps(2);
            h.r.key(Key::S, false);
            h.r.secondsOf(0.5f);
            ASSERT_TRUE(h.life().isCrounching) << c.what;
        }
        h.fl->followPlayer = c.chasing;
        // Through the zone and out the far side (1 m/s crouching).
        h.r.key(Key::D, true);
        bool caught = false;
        // At most five seconds, left on the very step he notices the player, so that the checks on
        // the shot below see the state before the death.
        for (int i = 0; i < 60 * 5 && !caught; ++i) {
            h.r.steps(1);
            caught = h.fl->playerCaught;
        }
        h.r.key(Key::D, false);
        EXPECT_EQ(caught, c.seen) << c.what;
        if (!c.seen) {
            // The zone is at z = 2. Without this check a player who never got that far would also
            // count as missed.
            EXPECT_GT(h.r.pos().z, 3.0f) << c.what << ": through the zone";
            EXPECT_FALSE(h.life().dead) << c.what;
            EXPECT_EQ(h.r.plays("fscream"), 0) << c.what;
            continue;
        }
        // Shot on the spot: the scream, the shot, and dead 0.1 s later.
        EXPECT_TRUE(h.shooting());
        EXPECT_GE(h.r.plays("fscream"), 1);
        EXPECT_FALSE(h.fl->isScream);
        EXPECT_FALSE(h.life().dead);
        // Just over the 0.1 s delay; the step after it gives the manager a frame to see the death
        // and clear playerCaught.
        h.r.secondsOf(0.12f);
        EXPECT_TRUE(h.life().dead);
        h.r.steps(1);
        EXPECT_FALSE(h.fl->playerCaught) << "the manager calms him down";
    }
}

TEST(Fatman, AfterADeathHeIsBackAtHisPostTheDoorIsBackAndThePlayerRespawnsOnce) {
    FatmanRig h;
    game::FatmanTrigger* trigger = h.r.tw.add<game::FatmanTrigger>(h.zone("Chase", 1.5f));
    h.start();
    EXPECT_EQ(h.fl->originalPos, h.post);
    EXPECT_EQ(h.fl->player.get(), h.r.player);
    EXPECT_EQ(h.fl->playerAudioManager.get(), h.r.player->getComponent<game::AudioManager>());

    // Into the chase trigger, then stand still: he runs up and shoots.
    h.r.key(Key::D, true);
    // Stops on the step the trigger fires, with two seconds as the limit, so that the delayed drum
    // call can still be seen pending.
    for (int i = 0; i < 120 && !trigger->playerEntered; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    ASSERT_TRUE(h.fl->followPlayer);
    EXPECT_TRUE(trigger->isCallPending("delayDrum"));
    h.r.secondsOf(0.5f);
    EXPECT_EQ(h.r.plays("fscream"), 1);
    EXPECT_EQ(h.r.plays("sus"), 1);
    EXPECT_EQ(h.r.plays("drum"), 1);
    EXPECT_TRUE(h.fl->animator->getBool("run"));
    float t = 0;
    // The 6 s limit only keeps a failed chase from hanging the test. At 7 m/s the ground from z =
    // -14 to within 4 m of the player takes about two seconds.
    while (!h.life().dead && t < 6) {
        h.r.steps(1);
        t += kStep;
    }
    ASSERT_TRUE(h.life().dead);
    EXPECT_LT(h.fl->distance, 4.0f);
    EXPECT_FALSE(h.agent->enabled());
    EXPECT_FALSE(trigger->playerEntered);
    // The door was knocked aside in the chase.
    h.door->transform().setPosition({-1, 0.3f, -9});
    h.door->transform().setRotation(Quat::euler(0, 70, 0));
    const Vec3 shotAt = h.fatman->transform().position();

    // Timeline from the death: at 2.3 s he has not moved, by 2.5 s he is at his post while the
    // player is still dead, and by 2.9 s the player is alive, the agent enabled and the door back.
    h.r.secondsOf(2.3f);
    EXPECT_NEAR((h.fatman->transform().position() - shotAt).magnitude(), 0, 1e-3f)
        << "he stands where he shot until the teleport";
    h.r.secondsOf(0.2f);
    EXPECT_NEAR((h.fatman->transform().position() - h.post).magnitude(), 0, 1e-3f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(Quat::dot(h.fatman->transform().rotation(), h.postRot)), 1, 1e-4f);
    EXPECT_TRUE(h.life().dead);
    h.r.secondsOf(0.4f);
    EXPECT_FALSE(h.life().dead);
    EXPECT_TRUE(h.agent->enabled());
    EXPECT_FLOAT_EQ(h.agent->stoppingDistance, 2.0f);
    EXPECT_NEAR((h.door->transform().position() - Vec3(-2, 1, -10)).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(std::abs(Quat::dot(h.door->transform().rotation(), Quat{})), 1, 1e-4f);
    EXPECT_LT(h.distanceToRespawnPoint(), 0.05f);
    h.r.secondsOf(0.5f);
    EXPECT_EQ(h.respawnsAccepted(), 1);
    EXPECT_EQ(h.logCount("Respawn already in progress, ignoring duplicate call"), 0)
        << "one reset per death, however many reports of it";

    // He waits at his post until set off again; the chase trigger fires again.
    h.r.secondsOf(3.0f);
    EXPECT_NEAR((h.fatman->transform().position() - h.post).magnitude(), 0, 0.05f);
    h.r.key(Key::D, true);
    for (int i = 0; i < 300 && !trigger->playerEntered; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    EXPECT_TRUE(h.fl->followPlayer);
    h.r.secondsOf(0.5f);
    EXPECT_GT(h.zOf(), h.post.z + 1.0f);
}

TEST(Fatman, EnteringTheChaseTriggerWhileDeadStartsNoChase) {
    FatmanRig h;
    game::FatmanTrigger* trigger = h.r.tw.add<game::FatmanTrigger>(h.zone("Chase", 1.5f));
    h.start();
    // Set by hand, then the player is placed inside the zone at z = 1.5. The three steps give
    // physics time to report the overlap, so the quiet result is the trigger's refusal.
    h.life().dead = true;
    h.r.player->transform().setPosition({0, 0, 1.5f});
    h.r.steps(3);
    EXPECT_FALSE(trigger->playerEntered);
    EXPECT_FALSE(h.fl->followPlayer);
    EXPECT_EQ(h.r.plays("fscream"), 0);
}

TEST(Fatman, OverTheCliffHeStopsAtTheEdgeWaitsWalksOffAndIsGone) {
    FatmanRig h;
    GameObject* edge = h.zone("CliffEdge", 3.0f);
    h.r.tw.add<game::fallTrigger>(edge);
    GameObject* cliff = h.r.tw.object("CliffPosition");
    cliff->transform().setPosition({0, 0, 1});
    GameObject* back = h.r.tw.object("ReturnPosition");
    back->transform().setPosition({0, 0, -16});
    h.fl->cliffposition = &cliff->transform();
    h.fl->returnPosition = &back->transform();
    h.start();

    // There is no chase trigger in this test, so the chase is switched on directly before the
    // player heads for the edge zone at z = 3.
    h.fl->followPlayer = true;
    h.r.key(Key::D, true);
    for (int i = 0; i < 180 && !h.fl->playerFall; ++i) h.r.steps(1);
    h.r.key(Key::D, false);
    ASSERT_TRUE(h.fl->playerFall);
    EXPECT_TRUE(h.r.animBool("highFall"));
    // The player walks on, well away; he goes to the edge, not after the player.
    h.r.player->transform().setPosition({0, 0, 15});
    h.r.steps(1);
    EXPECT_FALSE(h.fl->followPlayer);
    float t = 0;
    // The pending call marks his arrival: it is scheduled once he has stopped at the edge, and the
    // wait is timed from it.
    while (!h.fl->isCallPending("returnToposition") && t < 5) {
        h.r.steps(1);
        t += kStep;
    }
    ASSERT_TRUE(h.fl->isCallPending("returnToposition"));
    // At most z = 3.05, which allows for the agent's stopping distance and still shows that he did
    // not go on towards the player at z = 15.
    EXPECT_LE((h.zOf() - 1.0f), 2.05f);
    EXPECT_FALSE(h.fl->animator->getBool("run"));
    EXPECT_FALSE(h.life().dead);

    // Bounds the wait from both sides: nothing after 5.8 s, walking off by 6.1 s.
    h.r.secondsOf(5.8f);
    EXPECT_FALSE(h.fl->isReturning) << "still waiting at the edge";
    h.r.secondsOf(0.3f);
    EXPECT_TRUE(h.fl->isReturning);
    EXPECT_TRUE(h.fl->animator->getBool("walk"));
    EXPECT_FALSE(h.fl->playerFall);
    const float walkStart = h.zOf();
    h.r.secondsOf(2.0f);
    // At a walk: 2.4 m/s at most.
    EXPECT_LT(walkStart - h.zOf(), 2.4f * 2.0f + 0.05f);
    // The lower bound proves that he really walks. He heads for z = -16, so his z falls and the
    // difference is positive.
    EXPECT_GT(walkStart - h.zOf(), 2.0f);
    // A Ref turns false when its object is destroyed, which a raw pointer cannot show. h.fatman,
    // h.fl and h.agent all belong to him and must not be used once he is gone.
    const platform::Ref<GameObject> him = h.fatman;
    // With the two seconds above this makes 9.8 s since walkStart was taken, and he still exists;
    // 0.4 s later he does not.
    h.r.secondsOf(7.8f);
    EXPECT_TRUE(him);
    h.r.secondsOf(0.4f);
    EXPECT_FALSE(him);
    EXPECT_FALSE(game::FatmanLife::inst);

    // With him gone an upright walk through a watch zone is seen by nobody.
    h.r.player->transform().setPosition({0, 0, -6});
    h.watchZone(-4.0f);
    h.r.steps(2);
    h.r.key(Key::D, true);
    h.r.secondsOf(3.0f);
    h.r.key(Key::D, false);
    EXPECT_GT(h.r.pos().z, -3.0f);
    EXPECT_FALSE(h.life().dead);
}

}  // namespace
