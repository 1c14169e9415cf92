// The small components on crates: the push trigger, the tipped-crate switch, the turn on a
// pull and the crate that passes through what it should not collide with.
#include "PushFixture.h"
#include "game/debug/DebugManager.h"
#include "game/player/ignoreCollision.h"
#include "game/player/pushObjOthers.h"
#include "game/player/pushPullRotate.h"
#include "game/player/pushableObj.h"

namespace push_test {
namespace {

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

// A crate with a push trigger in front of it and a kinematic walker that comes through it;
// no crate ray here, so nothing else writes the push flag.
struct TriggerRig {
    testing_support::TestWorld& tw;
    GameObject* walker = nullptr;
    GameObject* trigger = nullptr;
    game::Life* life = nullptr;

    // Builds the whole scene and runs one frame while the walker still stands clear of the zone,
    // so the entry happens later, under walkIn. Tests set the flags on life between the two.
    TriggerRig(testing_support::TestWorld& world, const char* walkerTag) : tw(world) {
        tw.world().clock().fixedDeltaTime = kStep;
        GameObject* lifeHolder = tw.object("controller");
        life = tw.add<game::Life>(lifeHolder);
        // Disabled so that isMoving stays as the test sets it; the flags on the component can
        // still be read and written.
        tw.world().setEnabled(*life, false);

        GameObject* crate = tw.object("crate");
        crate->setTag("box");
        crate->transform().setPosition({0, 0.5f, 2});
        tw.add<platform::BoxCollider>(crate);
        trigger = tw.object("push trigger", crate);
        // The zone's centre lands at z = 2 - 0.75 = 1.25 and, being 0.5 deep, it covers z from 1.0
        // to 1.5, the stretch right in front of the crate.
        trigger->transform().setLocalPosition({0, 0, -0.75f});
        auto* zone = tw.add<platform::BoxCollider>(trigger);
        zone->isTrigger = true;
        zone->size = {1, 1, 0.5f};
        tw.add<game::pushableObj>(trigger);

        walker = tw.object("walker");
        walker->setTag(walkerTag);
        walker->transform().setPosition({0, 0.5f, 0});
        tw.add<platform::BoxCollider>(walker)->size = {0.5f, 0.5f, 0.5f};
        auto* body = tw.add<platform::RigidBody>(walker);
        // Kinematic and without gravity, because walkIn moves the transform by hand and nothing
        // else should shift the walker.
        body->isKinematic = true;
        body->useGravity = false;
        tw.frames(1, kStep);
    }
    void walkIn() {
        // 30 steps of 0.03 carry the centre from z = 0 to 0.9. The walker's front, 0.25 ahead of
        // that, passes the zone's near edge at 1.0 on step 26 and stops at 1.15, inside the zone
        // but short of the crate.
        for (int i = 0; i < 30; ++i) {
            walker->transform().translate({0, 0, 0.03f});
            tw.frames(1, kStep);
        }
    }
};

// The pose needs both conditions at once: each of the two failing rows drops just one of them, the
// movement flag or the tag.
TEST(PushCrate, PushTriggerStartsThePushPoseOfAMovingPlayer) {
    struct Case {
        const char* name;
        const char* tag;
        bool moving;
        bool pushing;
    };
    const Case cases[] = {
        {"player walking in", "Player", true, true},
        {"player carried in without input", "Player", false, false},
        {"something else walking in", "Untagged", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        TriggerRig rig(tw, c.tag);
        // Set before the walk so that it already holds when the walker reaches the zone.
        rig.life->isMoving = c.moving;
        rig.walkIn();
        EXPECT_EQ(rig.life->isPushing, c.pushing);
    }
}

TEST(PushCrate, OffPushingEventEndsThePushPose) {
    testing_support::TestWorld tw;
    TriggerRig rig(tw, "Player");
    rig.life->isMoving = true;
    rig.walkIn();
    // Without this check the last expectation could pass on a flag that was never raised.
    ASSERT_TRUE(rig.life->isPushing);
    // As the crate's animation clip calls it, by name.
    EXPECT_EQ(platform::callOperation(*rig.trigger, platform::Name("offpushing")), 1);
    EXPECT_FALSE(rig.life->isPushing);
}

TEST(PushCrate, TippedCrateLosesItsPushTriggersForGood) {
    struct Case {
        const char* name;
        Vec3 euler;  // pitch, yaw, roll
        bool tipped;
    };
    // The x part of a pitch-only rotation is sin(pitch / 2): above 0.4 from about 47 degrees.
    const Case cases[] = {
        {"upright", {0, 0, 0}, false},
        {"leaning", {30, 0, 0}, false},
        {"just short of tipping", {46, 0, 0}, false},
        {"just tipped", {48, 0, 0}, true},
        {"on its side", {90, 0, 0}, true},
        {"turned round on the lane", {0, 180, 0}, false},
        {"rolled sideways", {0, 0, 90}, false},
    };
    // Only pitch counts. Half of 46 degrees gives sin 23 = 0.391, below the limit, and half of 48
    // gives sin 24 = 0.407, above it. A pure yaw or roll leaves the x part at 0, however large the
    // angle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        GameObject* crate = tw.object("crate");
        GameObject* t1 = tw.object("trigger1", crate);
        GameObject* t2 = tw.object("trigger2", crate);
        auto* others = tw.add<game::pushObjOthers>(crate);
        others->trigger1 = t1;
        others->trigger2 = t2;
        // One frame upright first, so the tilt arrives as a change on a crate that is already
        // running.
        tw.frame();
        crate->transform().setRotation(Quat::euler(c.euler));
        tw.frame();
        EXPECT_EQ(t1->activeSelf(), !c.tipped);
        EXPECT_EQ(t2->activeSelf(), !c.tipped);
        // Set upright again, it stays as it is.
        crate->transform().setRotation(Quat::identity());
        // Several upright frames give the component the chance to switch the trigger back on,
        // which it must not do.
        tw.frames(3);
        EXPECT_EQ(t1->activeSelf(), !c.tipped);
    }
}

// trigger1 stays null here; the tilt must still switch off the trigger that is set. The crate is
// already on its side in its first frame.
TEST(PushCrate, TippedCrateWithOneTriggerMissing) {
    testing_support::TestWorld tw;
    GameObject* crate = tw.object("crate");
    GameObject* t2 = tw.object("trigger2", crate);
    tw.add<game::pushObjOthers>(crate)->trigger2 = t2;
    crate->transform().setRotation(Quat::euler(90, 0, 0));
    tw.frame();
    EXPECT_FALSE(t2->activeSelf());
}

TEST(PushCrate, PullTurnsTheCrateRoundByItsYaw) {
    struct Case {
        const char* name;
        float yaw;
        float yawAfter;
        bool right, left;  // what was logged
    };
    // The rows show a right turn adding 176 degrees and a left turn taking off 25, with the left
    // check made on the yaw the right turn leaves. So 185 becomes 361, which is 1, and then 1 - 25
    // = -24, read back as 336. From 180 the result is 356, outside the left range, so only one
    // turn happens.
    const Case cases[] = {
        {"facing back", 180, 356, true, false},
        {"just past the right turn", 174, 350, true, false},
        {"a turn that wraps round to the left one", 185, 336, true, true},
        {"facing forward", 1, 336, false, true},
        {"in between", 90, 90, false, false},
        {"just short of either", 3.5f, 3.5f, false, false},
    };
    // Switched on for the whole table because the expectations below look for logged messages;
    // switched off again at the end so the setting does not carry into other tests.
    game::DebugManager::Enable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestWorld tw;
        GameObject* crate = tw.object("crate");
        crate->transform().setRotation(Quat::euler(0, c.yaw, 0));
        auto* rotate = tw.add<game::pushPullRotate>(crate);
        // Called directly with no frame run afterwards, so the full turn has to be in place when
        // it returns.
        rotate->pullDefiner();
        EXPECT_NEAR(crate->transform().eulerAngles().y, c.yawAfter, 0.01f);
        EXPECT_NEAR(crate->transform().eulerAngles().x, 0, 0.01f);
        // The text has to match the logged message exactly, uneven capitals included.
        EXPECT_EQ(tw.logged("pull RIght"), c.right);
        EXPECT_EQ(tw.logged("pull left"), c.left);
    }
    game::DebugManager::Disable();
}

TEST(PushCrate, CrateStopsCollidingWithWhatIgnoresCrates) {
    struct Case {
        const char* tag;
        bool passesThrough;
    };
    const Case cases[] = {{"box", true}, {"Untagged", false}};
    game::DebugManager::Enable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        testing_support::TestWorld tw;
        tw.world().clock().fixedDeltaTime = kStep;
        GameObject* floor = tw.object("floor");
        floor->transform().setPosition({0, -0.5f, 0});
        tw.add<platform::BoxCollider>(floor)->size = {10, 1, 10};
        GameObject* rail = tw.object("rail");
        // The rail spans y from 0.9 to 1.1 and the floor's top is at 0. The crate, 1 high, starts
        // with its underside at 1.5, so it has to meet the rail on its way down.
        rail->transform().setPosition({0, 1, 0});
        auto* railBox = tw.add<platform::BoxCollider>(rail);
        railBox->size = {4, 0.2f, 4};
        tw.add<game::ignoreCollision>(rail);

        GameObject* crate = tw.object("crate");
        crate->setTag(c.tag);
        crate->transform().setPosition({0, 2, 0});
        auto* crateBox = tw.add<platform::BoxCollider>(crate);
        tw.add<platform::RigidBody>(crate);
        // 90 steps are 1.5 seconds, enough for the crate to fall the whole way and settle before
        // its height is read.
        tw.frames(90, kStep);

        EXPECT_EQ(platform::Physics::isIgnoringCollision(*railBox, *crateBox), c.passesThrough);
        // Through the rail it lands on the floor; otherwise it rests on the rail.
        EXPECT_NEAR(crate->transform().position().y, c.passesThrough ? 0.5f : 1.6f, 0.05f);
        // The tag is expected in the log in both rows, whether or not the crate passes through.
        EXPECT_TRUE(tw.logged(c.tag));
    }
    game::DebugManager::Disable();
}

}  // namespace
}  // namespace push_test
