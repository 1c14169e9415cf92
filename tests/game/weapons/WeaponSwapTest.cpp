// The weapon cycle against Tab and two-finger taps, the layer weights and what is shown for
// each weapon, the pickup, and the attack animation.
#include <string>
#include <vector>

#include "WeaponRig.h"
#include "game/weapons/combat.h"
#include "game/weapons/weaponTrigger.h"
#include "platform/Physics.h"

using namespace weapontest;

namespace {

// Steps the weapon cycle with scripted input and checks that the index, the objects shown, the
// active flags and the animator's layer weights agree after each frame. Further tests slide a
// tagged body through the pickup and count the cross-fades that attack input starts. Input is
// queued or a touch flag raised first, and a frame then lets the components read it. A touch flag
// stays up until a component takes it, so the tests also check who consumed it.
enum Press { None, Tab, Tap, Both, Shoulder };

// One scripted run. `frames` and `indexAfter` must have the same length, because the loop walks
// the first and reads the second at the same position.
struct CycleCase {
    const char* name;
    bool owned;
    int startIndex;
    std::vector<Press> frames;
    std::vector<int> indexAfter;  // weaponIndex after each frame
    bool tapLeftRaised;           // the touch flag still up at the end
};

// Shown and layer weights for an index: 0 none, 1 wrench, 2 and 3 the gun.
void expectWeaponOut(WeaponRig& r, int index, const std::string& where) {
    // Index 3 counts as the gun because the cycle passes through it for one frame after the gun. A
    // new step in that frame leads to the wrench (3 to 1), and no input leads to no weapon (3 to
    // 0).
    const bool wrenchOut = index == 1, gunOut = index == 2 || index == 3;
    EXPECT_EQ(r.wrench->activeSelf(), wrenchOut) << where;
    EXPECT_EQ(r.gun->activeSelf(), gunOut) << where;
    EXPECT_EQ(r.swap->isWernchActive, wrenchOut) << where;
    EXPECT_EQ(r.swap->isGunActive, gunOut) << where;
    EXPECT_EQ(r.anim->weights[1], wrenchOut ? 1 : 0) << where;
    EXPECT_EQ(r.anim->weights[2], gunOut ? 1 : 0) << where;
    // The base layer keeps its full weight whichever weapon is out; only layers 1 and 2 are
    // switched.
    EXPECT_EQ(r.anim->weights[0], 1) << where;
}

TEST(WeaponCycle, FollowsTabAndTwoFingerTaps) {
    const std::vector<CycleCase> cases = {
        {"before the pickup nothing changes", false, 0, {Tab, Tap, Both}, {0, 0, 0}, true},
        {"tab steps none, wrench, gun, none", true, 0, {Tab, Tab, Tab, None}, {1, 2, 3, 0}, false},
        {"the pad's right shoulder steps as tab does",
         true,
         0,
         {Shoulder, Shoulder, Shoulder, None},
         {1, 2, 3, 0},
         false},
        {"two taps from the gun: held one frame, then the wrench",
         true,
         2,
         {Tab, Tab},
         {3, 1},
         false},
        {"tab and tap together step once, the tap waits", true, 0, {Both, None}, {1, 2}, false},
        {"taps in two frames step twice", true, 0, {Tap, Tap}, {1, 2}, false},
        {"a tap alone from the gun", true, 2, {Tap, None, Tap}, {3, 0, 1}, false},
    };
    for (const CycleCase& c : cases) {
        WeaponRig r;
        r.manager.owns = c.owned;
        r.swap->weaponIndex = c.startIndex;
        // Settles the start index before the first scripted input, which then steps from a state
        // that is already shown.
        r.frame();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Without letting go here, a Tab or shoulder button held from the previous frame could
            // not go down again, and {Tab, Tab} would step only once.
            r.release();
            // Both queues a Tab and raises the touch flag. From 0 the Tab steps to 1 and leaves
            // the flag up, and the next frame takes the flag and steps to 2.
            if (c.frames[i] == Tab || c.frames[i] == Both) r.tab();
            if (c.frames[i] == Tap || c.frames[i] == Both) r.twoFingerTap();
            if (c.frames[i] == Shoulder) r.shoulder();
            r.frame();
            const std::string where = std::string(c.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(r.swap->weaponIndex, c.indexAfter[i]) << where;
            expectWeaponOut(r, c.indexAfter[i], where);
        }
        // Before the pickup the taps are not taken, so the flag is still up at the end. In the
        // owned runs each tap has been used.
        EXPECT_EQ(game::MobileInputAdapter::weaponSwapInputThisFrame, c.tapLeftRaised) << c.name;
    }
}

TEST(WeaponCycle, ThePauseScreensTabLeavesTheWeaponsAlone) {
    WeaponRig r;
    r.manager.owns = true;
    r.manager.paused = true;
    r.frame();
    r.tab();
    r.frame();
    EXPECT_EQ(r.swap->weaponIndex, 0);
    r.manager.paused = false;
    r.release();
    r.tab();
    r.frame();
    // One step, not two: the Tab pressed during the pause was dropped and not kept for later.
    EXPECT_EQ(r.swap->weaponIndex, 1);
}

TEST(WeaponCycle, BothFlagsSetKeepsTheWrenchOnly) {
    WeaponRig r;
    r.manager.owns = true;
    r.swap->weaponIndex = 1;
    // Sets a contradiction by hand, the index on the wrench and the gun's flag up, which a single
    // frame has to resolve.
    r.swap->isGunActive = true;
    r.frame();
    EXPECT_TRUE(r.swap->isWernchActive);
    EXPECT_FALSE(r.swap->isGunActive);
    EXPECT_TRUE(r.wrench->activeSelf());
    EXPECT_FALSE(r.gun->activeSelf());
}

TEST(WeaponCycle, TheWrenchOutLetsTheWrenchSwitchShowTheRealOne) {
    WeaponRig r;
    GameObject* real = r.tw.object("RealWrench");
    GameObject* fake = r.tw.object("FakeWrench");
    r.wrenchSw->realWrench = real;
    r.wrenchSw->fakeWrench = fake;
    r.manager.owns = true;
    r.frame();
    EXPECT_FALSE(real->activeSelf());
    EXPECT_TRUE(fake->activeSelf());
    r.tab();
    r.frame();
    // The first frame steps the cycle. The second gives the switch a frame that begins with the
    // wrench already out, so the result does not hang on which component updates first.
    r.frame();
    EXPECT_TRUE(r.wrenchSw->canUseWrench);
    EXPECT_TRUE(real->activeSelf());
    EXPECT_FALSE(fake->activeSelf());
}

struct PickupRig : WeaponRig {
    GameObject* walker = nullptr;
    GameObject* pickup = nullptr;
    PickupRig() {
        pickup = tw.object("WeaponPickup");
        auto* box = tw.add<platform::BoxCollider>(pickup);
        box->isTrigger = true;
        // One metre deep around z = 0, so the near face is at z = -0.5.
        box->size = {2, 2, 1};
        tw.add<game::weaponTriggerPlayer>(pickup);
    }
    // A body sliding along +z through the pickup at z = 0.
    GameObject* slide(const char* tag) {
        // A separate object from the rig's player, told apart by its tag alone. From z = -2 with
        // radius 0.3 it has 1.2 m to the box, which takes 0.3 s at 4 m/s.
        walker = tw.object(tag);
        walker->setTag(tag);
        walker->transform().setPosition({0, 0, -2});
        tw.add<platform::SphereCollider>(walker)->radius = 0.3f;
        auto* body = tw.add<platform::RigidBody>(walker);
        body->useGravity = false;
        body->setVelocity({0, 0, 4});
        return walker;
    }
};

TEST(WeaponPickup, OnlyThePlayerPicksUpAndItIsStored) {
    for (const char* tag : {"Player", "Untagged"}) {
        PickupRig r;
        const bool player = std::string(tag) == "Player";
        r.slide(tag);
        // Long enough to enter the pickup at about 0.3 s, with the body still inside when the
        // checks run.
        r.tw.seconds(0.4f);
        EXPECT_EQ(r.manager.owns, player) << tag;
        // The rig's constructor clears the stored preferences, so the second pass can't read the 1
        // written by the first.
        EXPECT_EQ(platform::Prefs::getInt("weapon", 0), player ? 1 : 0) << tag;
        // The index stays at no weapon, so the wrench goes away again and the first Tab
        // brings it out.
        EXPECT_FALSE(r.wrench->activeSelf()) << tag;
        EXPECT_EQ(r.swap->weaponIndex, 0) << tag;
        r.tab();
        r.frame();
        EXPECT_EQ(r.swap->weaponIndex, player ? 1 : 0) << tag;
    }
}

TEST(Combat, TheHeldButtonSwingsTheWeaponThatIsOut) {
    struct Case {
        int index;
        bool mouse, tap;
        const char* state;  // nullptr: no cross-fade
        // Has a default, so the mouse and tap rows can leave it out. A pull of 0.6 swings and one
        // of 0.3 does not, in line with the half-way point the gun's trigger uses.
        float trigger = 0;  // the pad's right trigger
    };
    for (const Case c :
         {Case{1, true, false, "hit"}, Case{2, true, false, "shot"}, Case{1, false, true, "hit"},
          Case{2, false, true, "shot"}, Case{0, true, true, nullptr},
          Case{1, false, false, nullptr}, Case{1, false, false, "hit", 1},
          Case{2, false, false, "shot", 0.6f}, Case{1, false, false, nullptr, 0.3f}}) {
        WeaponRig r;
        r.manager.owns = true;
        r.swap->weaponIndex = c.index;
        auto* fight = r.tw.add<game::combat>(r.tw.object("Combat"));
        fight->player = r.player;
        fight->smoothTime = 0.15f;
        r.frame();
        // Drops any fade recorded while the weapon was being brought out, so that only the attack
        // is counted.
        r.anim->fades.clear();
        if (c.mouse) r.dev.queueMouseButton(platform::kMouseLeft, true);
        if (c.tap) game::MobileInputAdapter::SetFireInput(true);
        if (c.trigger > 0) r.dev.queuePadAxis(runtime::PadAxis::RightTrigger, c.trigger);
        r.frames(3);
        if (!c.state) {
            EXPECT_TRUE(r.anim->fades.empty()) << c.index;
            continue;
        }
        ASSERT_FALSE(r.anim->fades.empty()) << c.state;
        EXPECT_EQ(r.anim->fades.back().first, platform::Animator::hash(c.state));
        EXPECT_FLOAT_EQ(r.anim->fades.back().second, 0.15f);
        // One fade per swing, however long the button is held.
        EXPECT_EQ(r.anim->fades.size(), 1u) << c.state;
        // A held mouse leaves a touch fire tap alone, and with the gun out the tap is the
        // gun's to take.
        EXPECT_EQ(game::MobileInputAdapter::fireInputThisFrame, c.tap && (c.mouse || c.index == 2))
            << c.state;
    }
}

TEST(Combat, AHeldButtonSwingsAgainOnceTheSwingIsOver) {
    WeaponRig r;
    r.manager.owns = true;
    r.swap->weaponIndex = 1;
    auto* fight = r.tw.add<game::combat>(r.tw.object("Combat"));
    fight->player = r.player;
    r.frame();
    r.dev.queueMouseButton(platform::kMouseLeft, true);
    r.frames(10);
    ASSERT_EQ(r.anim->fades.size(), 1u);
    // The test ends the swing itself by putting the animator in another state. The button has been
    // down since the first frame, so the second fade needs no new press, and ten more frames bring
    // only that one.
    r.anim->state = platform::Animator::hash("wrenchIdle");  // the swing has ended
    r.frames(10);
    EXPECT_EQ(r.anim->fades.size(), 2u);
}

}  // namespace
