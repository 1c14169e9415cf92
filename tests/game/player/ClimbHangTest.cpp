// Hang volumes on climbable objects and ledges, the ledge marker, and the controller's
// hang and climb operations the animation clips call.
#include <string>

#include "ClimbFixture.h"
#include "game/player/climableRight.h"
#include "game/player/climableeObj.h"
#include "game/player/ledgeGrabbing.h"

namespace climb_test {
namespace {

using platform::Vec3;

// The player's hit box is 0.5 deep, so from here it reaches only to z = -3.75, well short of the
// default volume, which begins at z = -0.5.
constexpr Vec3 kOutside{0, 0, -4};
constexpr Vec3 kVolumeAt{0, 1, 0};
// This point is 0.5 from the origin, where enterVolume puts the player, so a player that entered
// without being moved cannot pass for a snapped one. The hit box still overlaps the volume here (z
// 0.05 to 0.55 against -0.5 to 0.5), so the snap itself does not cause an exit.
constexpr Vec3 kHangAt{0, 0.4f, 0.3f};

class ClimbHangTest : public ClimbFixture {
  protected:
    // Starts the player outside, lets the world settle, then walks it into the volume.
    void enterVolume() {
        // The steps outside come first so that the move to the origin is a fresh enter, even when
        // an earlier pass left the player inside. Needs makePlayer to have run.
        moveTo(kOutside);
        steps(2);
        moveTo({0, 0, 0});
        steps(2);
    }
    // True only for a complete hang: flag set, mover off and player at the hang point. A false
    // result may therefore still hide a partial hang.
    bool snapped() const {
        return life->isHanging && !mover->enabled() &&
               Vec3::distance(player->transform().position(), kHangAt) < 1e-4f;
    }
};

// Picks the component put on the volume: Left is climableeObj, Right is climableRight, Ledge is
// ledgeGrabbing.
enum class Volume { Left, Right, Ledge };

struct EntryCase {
    const char* name;
    Volume volume;
    float parentYaw;  // the player's parent, 0 for none
    float yaw;        // the player's own (local) yaw
    bool jumping;
    const char* tag;
    bool hangs;
};

// Left expects a world yaw under 50, counted from 0 to 360: -5 reads as 355 and is refused, while
// 330 + 40 wraps to 10 and is taken. Right expects a local yaw over 140 and no jump: under a
// parent at 300, a local 150 is taken although the world yaw is 90. Ledge looks at neither yaw nor
// jump, only at the tag.
TEST_F(ClimbHangTest, WhoIsTakenIntoAHang) {
    const EntryCase cases[] = {
        {"facing forward onto a climbable object", Volume::Left, 0, 0, false, "Player", true},
        {"just under the yaw limit", Volume::Left, 0, 49, false, "Player", true},
        {"at the yaw limit", Volume::Left, 0, 50, false, "Player", false},
        {"facing the other way", Volume::Left, 0, 180, false, "Player", false},
        {"turned slightly the other way round (355)", Volume::Left, 0, -5, false, "Player", false},
        {"the world yaw counts, not the local one", Volume::Left, 60, 0, false, "Player", false},
        {"a parent turning it back under the limit", Volume::Left, 330, 40, false, "Player", true},
        {"a jump does not matter facing forward", Volume::Left, 0, 0, true, "Player", true},
        {"not the player", Volume::Left, 0, 0, false, "Untagged", false},
        {"facing back onto a right-hand object", Volume::Right, 0, 180, false, "Player", true},
        {"at the right-hand yaw limit", Volume::Right, 0, 140, false, "Player", false},
        {"facing forward onto a right-hand object", Volume::Right, 0, 0, false, "Player", false},
        {"jumping onto a right-hand object", Volume::Right, 0, 180, true, "Player", false},
        {"the local yaw counts, not the world one", Volume::Right, 90, 100, false, "Player", false},
        {"a parent does not spoil a local turn", Volume::Right, 300, 150, false, "Player", true},
        {"a ledge takes the player whatever its facing", Volume::Ledge, 0, 180, true, "Player",
         true},
        {"a ledge ignores others", Volume::Ledge, 0, 0, false, "Untagged", false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GameObject* parent = nullptr;
        if (c.parentYaw != 0) {
            parent = tw.object("rig");
            parent->transform().setEulerAngles({0, c.parentYaw, 0});
        }
        // The position is set in world space, so a turned rig does not shift the starting point.
        // The tag and yaw follow, because makePlayer always tags the object "Player".
        makePlayer(kOutside, parent);
        player->setTag(c.tag);
        player->transform().setLocalEulerAngles({0, c.yaw, 0});
        life->isJumping = c.jumping;
        platform::Behaviour* vol = nullptr;
        switch (c.volume) {
            case Volume::Left:
                vol = hangVolume<game::climableeObj>(kVolumeAt, kHangAt);
                break;
            case Volume::Right:
                vol = hangVolume<game::climableRight>(kVolumeAt, kHangAt);
                break;
            case Volume::Ledge:
                vol = hangVolume<game::ledgeGrabbing>(kVolumeAt, kHangAt);
                break;
        }
        enterVolume();
        EXPECT_EQ(snapped(), c.hangs);
        // A refused player must show no part of a hang, which a false snapped() alone would not
        // prove.
        if (!c.hangs) {
            EXPECT_FALSE(life->isHanging);
            EXPECT_TRUE(mover->enabled());
        }
        platform::destroy(&vol->gameObject());
        // With a rig, the player is its child and goes with it. The step afterwards keeps this
        // case's objects from meeting those of the next.
        platform::destroy(parent ? parent : player);
        steps();
    }
}

// lerpspeed acts as a fraction of the way, held between 0 and 1, and is applied once on entry
// rather than over time. With 0.5, the player goes from (0, 0, -0.6) to (0, 0.2, -0.15).
TEST_F(ClimbHangTest, SnapCoversLerpspeedOfTheWay) {
    struct Case {
        float lerpspeed, fraction;
    } cases[] = {{1, 1}, {0.5f, 0.5f}, {0, 0}, {3, 1}, {-2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lerpspeed);
        makePlayer(kOutside);
        auto* vol = hangVolume<game::ledgeGrabbing>(kVolumeAt, kHangAt, {1, 2, 3});
        vol->lerpspeed = c.lerpspeed;
        moveTo(kOutside);
        steps(2);
        const Vec3 entered{0, 0, -0.6f};
        moveTo(entered);
        steps();  // the body reaches the volume in this step; its enter comes after
        ASSERT_TRUE(life->isHanging);
        const Vec3 want = entered + (kHangAt - entered) * c.fraction;
        EXPECT_LT(Vec3::distance(player->transform().position(), want), 1e-4f);
        EXPECT_FALSE(mover->enabled()) << "the mover is off whatever the snap";
        platform::destroy(&vol->gameObject());
        platform::destroy(player);
        steps();
    }
}

TEST_F(ClimbHangTest, MarkerFollowsItsPositionObjectEveryFrame) {
    makePlayer(kOutside);
    auto* vol = hangVolume<game::ledgeGrabbing>(kVolumeAt, kHangAt);
    game::ledge* marker = game::ledge::of(vol->gameObject());
    ASSERT_NE(marker, nullptr);
    steps();
    EXPECT_LT(Vec3::distance(marker->PLayerPosition, kHangAt), 1e-5f);
    // The hang point rides on a moving platform.
    vol->transform().setPosition({0, 3, 0});
    steps();
    // The volume rose from y = 1 to y = 3, and its child hangPoint rose by the same 2, so the
    // marker should read y = 2.4.
    EXPECT_LT(Vec3::distance(marker->PLayerPosition, kHangAt + Vec3{0, 2, 0}), 1e-5f);
    // Without a position object the scene-set position stands.
    marker->positionObj = nullptr;
    marker->PLayerPosition = {1, 2, 3};
    steps();
    EXPECT_LT(Vec3::distance(marker->PLayerPosition, {1, 2, 3}), 1e-5f);
}

TEST_F(ClimbHangTest, LeavingAClimbableObjectTurnsItsColliderOffForHalfASecond) {
    makePlayer(kOutside);
    auto* vol = hangVolume<game::climableeObj>(kVolumeAt, kHangAt);
    auto* box = vol->getComponent<platform::BoxCollider>();
    enterVolume();
    ASSERT_TRUE(snapped());
    EXPECT_TRUE(box->enabled());
    // The climb animation carries the player out of the volume.
    moveTo(kOutside);
    steps(2);
    EXPECT_FALSE(box->enabled());
    // With the two steps above, at most 0.44 s have passed since the exit, still under the half
    // second. The next 0.15 s carries it past.
    tw.seconds(0.4f, kStep);
    EXPECT_FALSE(box->enabled());
    tw.seconds(0.15f, kStep);
    EXPECT_TRUE(box->enabled());
    EXPECT_TRUE(life->isHanging) << "leaving a climbable object leaves the hang to the clips";
}

TEST_F(ClimbHangTest, AnyColliderLeavingAClimbableObjectTurnsItOff) {
    makePlayer({0, 0, -10});
    auto* vol = hangVolume<game::climableRight>(kVolumeAt, kHangAt);
    auto* box = vol->getComponent<platform::BoxCollider>();
    // The local variable box hides the fixture's helper of that name, hence the explicit this.
    platform::GameObject* crate = this->box("crate", {0, 1, -3}, {0.5f, 0.5f, 0.5f}, 0);
    auto* rb = tw.add<platform::RigidBody>(crate);
    rb->isKinematic = true;
    steps(2);
    crate->transform().setPosition({0, 1, 0});
    steps(2);
    // The crate's entry changes nothing; its exit is what switches the collider off, whatever the
    // tag of the object leaving.
    EXPECT_TRUE(box->enabled());
    crate->transform().setPosition({0, 1, -3});
    steps(2);
    EXPECT_FALSE(box->enabled());
    EXPECT_FALSE(life->isHanging);
    tw.seconds(0.6f, kStep);
    EXPECT_TRUE(box->enabled());
}

TEST_F(ClimbHangTest, LeavingALedgeEndsTheHangAndBringsTheMoverBackAfterTwoSeconds) {
    makePlayer(kOutside);
    hangVolume<game::ledgeGrabbing>(kVolumeAt, kHangAt);
    enterVolume();
    ASSERT_TRUE(snapped());
    moveTo(kOutside);
    steps(2);
    // Unlike a climbable object, a ledge clears the hang on exit, but the mover stays off until
    // the delay ends. The checks fall at about 1.84 s and 2.14 s, either side of two seconds.
    EXPECT_FALSE(life->isHanging);
    EXPECT_FALSE(mover->enabled());
    tw.seconds(1.8f, kStep);
    EXPECT_FALSE(mover->enabled());
    tw.seconds(0.3f, kStep);
    EXPECT_TRUE(mover->enabled());
}

TEST_F(ClimbHangTest, TheControllerHoldsTheHangUntilAClipEndsIt) {
    makePlayer(kOutside);
    life->setEnabled(true);  // its physics step now runs, and finds its parts itself
    hangVolume<game::climableeObj>(kVolumeAt, kHangAt);
    enterVolume();
    ASSERT_TRUE(snapped());
    // Something brings the mover back mid-hang; the controller's next step turns it off.
    mover->setEnabled(true);
    steps();
    EXPECT_FALSE(mover->enabled());
    EXPECT_TRUE(anim->getBool(platform::Animator::hash("hang")));

    // The climb clip carries the body up and out of the volume; the hang holds.
    moveTo({0, 2.5f, 0.5f});
    // At y = 2.5 the hit box is above the volume's top at y = 2, so these steps include the exit.
    steps(3);
    EXPECT_TRUE(life->isHanging);
    EXPECT_FALSE(mover->enabled());

    // The clip lets go at its end.
    life->isfalling = true;
    // Called by name, as an animation clip would do it. This one call must bring the mover back
    // and clear both flags.
    platform::callOperation(*player, platform::Name("OffHanging"));
    EXPECT_TRUE(mover->enabled());
    EXPECT_FALSE(life->isHanging);
    EXPECT_FALSE(life->isfalling);
    // The controller turns the mover off whenever it finds a hang, so further steps show that the
    // hang has really ended.
    steps(2);
    EXPECT_TRUE(mover->enabled());
    EXPECT_FALSE(anim->getBool(platform::Animator::hash("hang")));
}

TEST_F(ClimbHangTest, LedgeVolumeRegistersItselfAsTheLastCreated) {
    makePlayer(kOutside);
    auto* first = hangVolume<game::ledgeGrabbing>(kVolumeAt, kHangAt);
    EXPECT_EQ(game::ledgeGrabbing::inst.get(), first);
    // The newest volume takes over inst even though the first still exists.
    auto* second = hangVolume<game::ledgeGrabbing>({0, 1, 5}, kHangAt);
    EXPECT_EQ(game::ledgeGrabbing::inst.get(), second);
}

TEST_F(ClimbHangTest, VolumeWithoutMarkerIsReportedOnceAndDoesNothing) {
    makePlayer(kOutside);
    // Built with box instead of hangVolume, so it has no child carrying a ledge.
    platform::GameObject* vol = box("bare", kVolumeAt, {1, 2, 1}, 0, true);
    tw.add<game::climableeObj>(vol);
    for (int i = 0; i < 2; ++i) {
        enterVolume();
        EXPECT_FALSE(life->isHanging);
        EXPECT_TRUE(mover->enabled());
        moveTo(kOutside);
        // Waiting 0.6 s outlasts the half second a collider stays off after an exit, so the second
        // pass can enter again and would show a repeated report.
        tw.seconds(0.6f, kStep);
    }
    int reports = 0;
    for (const std::string& l : tw.logLines())
        reports +=
            l.find("climableeObj: hang volume 'bare' has no ledge marker") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(ClimbHangTest, NoControllerMeansNoHang) {
    // A stand-in tagged "Player" with a body but no controller walks through every volume.
    platform::GameObject* dummy = box("dummy", kOutside, {0.5f, 1, 0.5f}, 0);
    dummy->setTag("Player");
    auto* rb = tw.add<platform::RigidBody>(dummy);
    rb->isKinematic = true;
    auto* right = hangVolume<game::climableRight>({0, 1, 0}, kHangAt);
    hangVolume<game::climableeObj>({0, 1, 3}, kHangAt);
    auto* ledgeVol = hangVolume<game::ledgeGrabbing>({0, 1, 6}, kHangAt);
    // A yaw of 180 suits the right-hand volume, and the ledge accepts any facing, so for these two
    // it is the absent controller that prevents the hang.
    dummy->transform().setEulerAngles({0, 180, 0});
    steps(2);
    // The volumes are 3 apart and 1 deep, so each move leaves one before entering the next, and
    // the last move leaves the ledge.
    for (float z : {0.0f, 3.0f, 6.0f, -4.0f}) {
        dummy->transform().setPosition({0, 1, z});
        steps(2);
        EXPECT_LT(Vec3::distance(dummy->transform().position(), {0, 1, z}), 1e-4f)
            << "no snap without a controller";
    }
    // Exit handling runs without a controller too. Only about 0.12 s have passed since this volume
    // was left, so its collider is still off.
    EXPECT_FALSE(right->getComponent<platform::BoxCollider>()->enabled());
    EXPECT_TRUE(ledgeVol->isCallPending("reenablecont"));
    tw.seconds(2.1f, kStep);  // and finds no controller either
    EXPECT_FALSE(ledgeVol->isCallPending("reenablecont"));
    // No makePlayer call was made here, so inst stayed empty throughout, including when the
    // delayed reenablecont ran.
    EXPECT_FALSE(game::Life::inst);
}

}  // namespace
}  // namespace climb_test
