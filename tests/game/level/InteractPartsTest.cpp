// The interact-operated pieces (button, door, platforms) against E and the touch flag: inside
// and outside their volumes, once per press, one tap for one piece; then the pieces that act
// on walking in (falling door, dropping plane, folding piece), the icons, and pieces whose
// references are missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PartsFixture.h"
#include "game/input/MobileInputAdapter.h"
#include "game/level/doors.h"
#include "game/level/mainIconController.h"
#include "game/level/platforms.h"
#include "game/player/climbsys.h"

using namespace partstest;

namespace {

// A bare field without braces, to be put first in a piece's fields. Whatever follows it has to
// start with its own comma.
constexpr const char* kInputs = R"("inputs": "input/PlayerInputs.json")";

// Each volume stands apart, far from the player, so only the test puts the player in one.
std::string piece(const char* id, const char* type, const std::string& fields) {
    // The counter is shared by all calls in the process and wraps after 50: z runs 100, 110 and so
    // on to 590, then starts at 100 again. Pieces built one after another stay apart as long as a
    // scene has no more than 50 of them.
    static int n = 0;
    const std::string z = std::to_string(100 + 10 * (n++ % 50));
    // The text ends with a comma, so pieces can be joined with a plain + to form an object list.
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + id +
           R"(", "transform": {"position": [0, 0, )" + z +
           R"(]}, "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
              {"type": ")" +
           type + R"(", "fields": {)" + fields + "}}]},";
}
// The body is loaded as held (kinematic), which is the state the falling door test starts from;
// the animator tests just ignore it.
std::string animated(const char* id) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + id +
           R"(", "components": [{"type": "FakeAnimator"}, {"type": "RigidBody", "fields": {"isKinematic": true}}]},)";
}
// With a component name the reference points at that component, without one at the object itself.
// Which form is right depends on the field: "door" takes an object, "fenceAnimator" an animator.
std::string ref(const char* id, const char* comp = nullptr) {
    return comp ? std::string(R"({"ref": ")") + id + R"(", "component": ")" + comp + "\"}"
                : std::string(R"({"ref": ")") + id + "\"}";
}

// Two doors and a button side by side, each with its own animator.
std::string threePieces() {
    return animated("doorA") + animated("doorB") + animated("fence") +
           piece("volA", "firstControlDoor",
                 std::string(kInputs) + R"(, "door": )" + ref("doorA")) +
           piece("volB", "firstControlDoor",
                 std::string(kInputs) + R"(, "door": )" + ref("doorB")) +
           piece("button", "buttonFunc",
                 std::string(kInputs) + R"(, "fenceAnimator": )" + ref("fence", "FakeAnimator"));
}

TEST(InteractCommand, OperatesOnlyInsideTheVolume) {
    struct Case {
        const char* what;
        bool inside;
        bool byTap;
        bool opens;
    };
    const Case cases[] = {
        {"E inside", true, false, true},
        {"E outside", false, false, false},
        {"tap inside", true, true, true},
        {"tap outside", false, true, false},
    };
    // A new stage for each row keeps a tap or an open door from one row out of the next.
    for (const Case& c : cases) {
        Stage s(threePieces());
        if (c.inside) s.enter<game::firstControlDoor>("volA");
        if (c.byTap)
            s.tap();
        else
            s.pressE();
        EXPECT_EQ(s.flag("doorA", "open"), c.opens) << c.what;
        EXPECT_EQ(s.get<game::firstControlDoor>("volA")->doorOpened, c.opens) << c.what;
        // Asks whether the bool was ever written, which is stricter than asking whether it is
        // false: a door that had been opened and shut again would fail here.
        EXPECT_FALSE(s.anim("doorB")->has("open")) << c.what;
    }
}

TEST(InteractCommand, OnePressTogglesOnceAndAHeldKeyDoesNotRepeat) {
    Stage s(threePieces());
    s.enter<game::firstControlDoor>("volA");
    runtime::inputDevices().queueKey(platform::Key::E, true);
    // The number of frames is even on purpose of the check below: if a held key toggled the door
    // on every frame, twenty toggles would leave it shut and the expectation would fail.
    s.tw.frames(20);  // held
    EXPECT_TRUE(s.flag("doorA", "open"));
    runtime::inputDevices().queueKey(platform::Key::E, false);
    s.tw.frames(2);
    EXPECT_TRUE(s.flag("doorA", "open"));
    s.pressE();
    EXPECT_FALSE(s.flag("doorA", "open"));
    // The bool is now false but has been written, which tells a door that was shut again from one
    // that was never touched.
    EXPECT_TRUE(s.anim("doorA")->has("open"));
    s.tap();
    EXPECT_TRUE(s.flag("doorA", "open"));
}

TEST(InteractCommand, ATapIsTakenByOnePieceButEServesEveryPieceInside) {
    Stage s(threePieces());
    s.enter<game::firstControlDoor>("volA");
    s.enter<game::firstControlDoor>("volB");
    s.tap();
    // Only the number of doors matters, so the check does not depend on which piece runs first.
    // Both open or both shut would make the two flags equal.
    EXPECT_NE(s.flag("doorA", "open"), s.flag("doorB", "open")) << "one tap, one door";
    EXPECT_FALSE(game::MobileInputAdapter::interactInputThisFrame);
    // If the tap were still pending, one of the doors would toggle during these frames and the
    // flags could become equal.
    s.tw.frames(3);
    EXPECT_NE(s.flag("doorA", "open"), s.flag("doorB", "open")) << "nothing left to take";

    Stage k(threePieces());
    k.enter<game::firstControlDoor>("volA");
    k.enter<game::firstControlDoor>("volB");
    // A key press is not used up by the piece that reads it, unlike the tap flag, so both doors
    // see the same E.
    k.pressE();
    EXPECT_TRUE(k.flag("doorA", "open"));
    EXPECT_TRUE(k.flag("doorB", "open"));
}

TEST(InteractCommand, ATapOutsideWaitsForTheFirstVolumeEntered) {
    Stage s(threePieces());
    s.tap();
    s.tw.frames(5);
    // Nobody has taken the tap, so the flag outlives the frame it was set in, whatever its name
    // suggests. The next volume that holds the player uses it up.
    EXPECT_TRUE(game::MobileInputAdapter::interactInputThisFrame);
    s.enter<game::firstControlDoor>("volB");
    s.tw.frame();
    EXPECT_TRUE(s.flag("doorB", "open"));
    EXPECT_FALSE(s.anim("doorA")->has("open"));
}

TEST(ButtonAndDoors, ButtonShutsTheFenceAndItsMotionsEndResetsIt) {
    // The extra object carries its own animator next to doorBoolChange, apart from the button's
    // fence, so each of the two ways to clear "shut" is checked on its own.
    Stage s(threePieces() + R"({"id": "fenceEnd", "name": "FenceEnd", "components": [
        {"type": "FakeAnimator"}, {"type": "doorBoolChange"}]},)");
    s.enter<game::buttonFunc>("button");
    EXPECT_EQ(s.logCount("Is in player!!!"), 1);
    EXPECT_TRUE(s.flag("interIcon", "fade"));
    s.pressE();
    EXPECT_EQ(s.logCount("OK par"), 1);
    EXPECT_TRUE(s.flag("fence", "shut"));
    // Called by hand here in place of the end of the fence's motion. It clears the bool that the
    // press had set.
    s.get<game::buttonFunc>("button")->returnToFalse();
    EXPECT_EQ(s.logCount("Return False"), 1);
    EXPECT_FALSE(s.flag("fence", "shut"));
    s.leave<game::buttonFunc>("button");
    EXPECT_FALSE(s.flag("interIcon", "fade"));
    s.pressE();
    // The count is still 1, so the second E did nothing: leaving the volume ends the button's hold
    // on input as well as hiding the icon.
    EXPECT_EQ(s.logCount("OK par"), 1) << "outside again";

    // The fence's own stop: "shut" cleared on its own animator.
    s.anim("fenceEnd")->setBool(platform::Animator::hash("shut"), true);
    s.get<game::doorBoolChange>("fenceEnd")->stopDoor();
    EXPECT_FALSE(s.flag("fenceEnd", "shut"));
}

TEST(ButtonAndDoors, WarehouseDoorOpensOnTheCall) {
    Stage s(animated("warehouse") + R"({"id": "dcb", "name": "Dcb", "components": [
        {"type": "doorCloseChangeBool", "fields": {"wareHouse_door": {"ref": "warehouse"}}}]},)");
    auto* d = s.get<game::doorCloseChangeBool>("dcb");
    d->doorClose();
    // doorClose() does not write "open" at all, not even as false, so the bool is still unknown to
    // the animator.
    EXPECT_FALSE(s.anim("warehouse")->has("open"));
    d->doorOpen();
    EXPECT_TRUE(s.flag("warehouse", "open"));
}

TEST(ButtonAndDoors, FallingDoorIsReleasedOnceAndHeldAgainFiveSecondsLater) {
    Stage s(animated("door") + piece("fall", "fixedDoorSc", R"("door": )" + ref("door")));
    auto* rb = s.get<platform::RigidBody>("door");
    s.enter<game::fixedDoorSc>("fall");
    // Checked right after the walk-in: the release is a change of the body from kinematic to free.
    EXPECT_FALSE(rb->isKinematic);
    s.tw.seconds(3);
    s.enter<game::fixedDoorSc>("fall");  // a second walk-in changes nothing
    // 3 s plus 1.9 s is 4.9 s after the first entry, and the next 0.2 s brings it to 5.1 s. Had
    // the second entry restarted the wait, the door would stay free until 8 s.
    s.tw.seconds(1.9f);
    EXPECT_FALSE(rb->isKinematic);
    s.tw.seconds(0.2f);
    EXPECT_TRUE(rb->isKinematic) << "held 5 s after the first entry";
    // Runs on to about 9.1 s, past the 8 s at which a wait begun by the second entry would have
    // ended, so a late effect of that entry would show.
    s.tw.seconds(4);
    EXPECT_TRUE(rb->isKinematic);
}

TEST(ButtonAndDoors, PlaneIsHeldUntilThePlayerWalksIn) {
    Stage s(R"({"id": "plane", "name": "Plane", "components": [{"type": "RigidBody"}]},)" +
            piece("planeVol", "dynamicPlane", R"("thePlane": )" + ref("plane")));
    auto* rb = s.get<platform::RigidBody>("plane");
    // The scene loads this body without the kinematic field, so it is the dynamicPlane component
    // that holds it from the start.
    EXPECT_TRUE(rb->isKinematic);
    s.enter<game::dynamicPlane>("planeVol");
    EXPECT_FALSE(rb->isKinematic);
    // Longer than the five seconds after which the falling door is held again; the plane has no
    // such return.
    s.tw.seconds(6);
    EXPECT_FALSE(rb->isKinematic);
}

TEST(ButtonAndDoors, FoldedPieceUnfoldsWhenThePlayerDies) {
    Stage s(R"({"id": "folder", "name": "Folder", "components": [{"type": "FakeAnimator"},
              {"type": "folderSC"}]},)" +
            piece("foldVol", "FoldTrigger", R"("folder": )" + ref("folder")));
    s.enter<game::FoldTrigger>("foldVol");
    // The trigger sits on one object and the animator with folderSC on another, so a frame is
    // given for the fold to get through before it is checked.
    s.tw.frame();
    EXPECT_TRUE(s.flag("folder", "fold"));
    // Only the player's state changes here. The fold has to be undone without any exit from the
    // volume.
    s.life().dead = true;
    s.tw.frame();
    EXPECT_FALSE(s.flag("folder", "fold"));
}

// The first and the second piece share the animator of pl1, while pl2 belongs to the second alone.
// This is how a test can tell which of the two has run.
std::string platforms() {
    return animated("pl1") + animated("pl2") + animated("pl3") +
           piece("onePl", "firstPl",
                 std::string(kInputs) + R"(, "anim": )" + ref("pl1", "FakeAnimator")) +
           piece("twoPl", "secondPlat",
                 std::string(kInputs) + R"(, "anim": )" + ref("pl1", "FakeAnimator") +
                     R"(, "anim2": )" + ref("pl2", "FakeAnimator")) +
           piece("upPl", "thirdPl",
                 std::string(kInputs) + R"(, "anim": )" + ref("pl3", "FakeAnimator"));
}

TEST(Platforms, StartOnInteractAndStopAtTheEndOfTheirMotion) {
    Stage s(platforms());
    s.enter<game::secondPlat>("twoPl");
    s.pressE();
    EXPECT_TRUE(s.flag("pl1", "move"));
    EXPECT_TRUE(s.flag("pl2", "move"));
    EXPECT_FALSE(s.anim("pl3")->has("move"));
    // Stands in for the end of the motion and must clear both platforms, since one press started
    // both.
    s.get<game::secondPlat>("twoPl")->stopPlatform();
    EXPECT_FALSE(s.flag("pl1", "move"));
    EXPECT_FALSE(s.flag("pl2", "move"));

    // The player leaves the first volume before entering the next, so the tap can go to one piece
    // only.
    s.leave<game::secondPlat>("twoPl");
    s.enter<game::firstPl>("onePl");
    s.tap();
    EXPECT_TRUE(s.flag("pl1", "move"));
    EXPECT_FALSE(s.flag("pl2", "move"));
    // One line for each of the two walk-ins; neither the press nor the tap adds another.
    EXPECT_EQ(s.logCount("Is in player!!!"), 2);
}

TEST(Platforms, RaisedPlatformGoesBackWhenThePlayerDiesAndRisesAgain) {
    Stage s(platforms());
    auto* up = s.get<game::thirdPl>("upPl");
    s.enter<game::thirdPl>("upPl");
    s.pressE();
    EXPECT_TRUE(up->platformUp);
    EXPECT_TRUE(s.flag("pl3", "move"));
    s.life().dead = true;
    // One frame is enough for the piece to notice the death; it resets both its own flag and the
    // animator's bool, which must not drift apart.
    s.tw.frame();
    EXPECT_FALSE(up->platformUp);
    EXPECT_FALSE(s.flag("pl3", "move"));
    s.life().dead = false;
    // There was no new walk-in after the death, so the piece still counts the player as inside and
    // answers to E at once. As its flag was reset, this press raises the platform.
    s.pressE();
    EXPECT_TRUE(up->platformUp);
    EXPECT_TRUE(s.flag("pl3", "move"));
    s.pressE();  // the toggle lowers it
    EXPECT_FALSE(up->platformUp);
    EXPECT_FALSE(s.flag("pl3", "move"));
}

TEST(Icons, PushAndClimbIconsFollowTheProbes) {
    // The climbing component is disabled, so that it does not run its own detection and the value
    // of ledgeDetected set below stands.
    Stage s(
        R"({"id": "climber", "name": "Climber", "components": [{"type": "climbsys", "enabled": false}]},)");
    s.tw.frame();
    EXPECT_FALSE(s.flag("pushIcon", "fade"));
    EXPECT_FALSE(s.flag("climbIcon", "fade"));
    // The bool exists although it is false, so the icon was actively faded out on the first frame.
    EXPECT_TRUE(s.anim("pushIcon")->has("fade")) << "hidden, not left alone";
    s.life().ispullable = true;
    s.tw.frame();
    EXPECT_TRUE(s.flag("pushIcon", "fade"));
    EXPECT_FALSE(s.flag("climbIcon", "fade"));
    // The two icons read different sources: the push icon the player's ispullable, the climb icon
    // ledgeDetected on the climber. Switching both in one step shows that neither depends on the
    // other.
    s.get<game::climbsys>("climber")->ledgeDetected = true;
    s.life().ispullable = false;
    s.tw.frame();
    EXPECT_FALSE(s.flag("pushIcon", "fade"));
    EXPECT_TRUE(s.flag("climbIcon", "fade"));
}

TEST(Icons, BillboardFacesTheWayTheCameraFaces) {
    // The camera is turned by -90 degrees and tilted by 10, and the board stands off to its side.
    // Facing the camera's position would therefore give another direction than copying its
    // rotation.
    Stage s(R"({"id": "cam", "name": "Main Camera", "tag": "MainCamera",
                "transform": {"position": [9, 2.5, 0], "rotation": [10, -90, 0]},
                "components": [{"type": "Camera"}]},
              {"id": "board", "name": "Board", "transform": {"position": [0, 1, 30]},
                "components": [{"type": "UILookAt"}]},)");
    s.tw.frame();
    const platform::Transform& cam = s.obj("cam")->transform();
    const platform::Transform& board = s.obj("board")->transform();
    EXPECT_NEAR((board.forward() - cam.forward()).magnitude(), 0.0f, 1e-4f);
    // Comparing up as well as forward also pins the roll, which forward alone would leave open.
    EXPECT_NEAR((board.up() - cam.up()).magnitude(), 0.0f, 1e-4f);
    // The camera looks nearly along -x, so the true difference from +z is about 1.41, well over
    // the limit. This guards against the checks above passing with a board that never turned.
    EXPECT_GT((board.forward() - platform::Vec3::forward()).magnitude(), 0.5f)
        << "it did turn from its own +z";
    EXPECT_NEAR(board.position().z, 30.0f, 1e-5f) << "turned, not moved";
}

TEST(MissingReferences, PiecesWithoutAnimatorsOrIconsDoNothingAndKeepTheTap) {
    // The pieces get their inputs but no animators, doors or folder, and the stage has no icons,
    // so every reference they would write to is empty.
    Stage s(piece("bareDoor", "firstControlDoor", kInputs) +
                piece("bareButton", "buttonFunc", kInputs) + piece("bareFall", "fixedDoorSc", "") +
                piece("bareFold", "FoldTrigger", "") + piece("barePl", "thirdPl", kInputs),
            /*withIcons=*/false);
    s.enter<game::firstControlDoor>("bareDoor");
    s.tap();
    // The tap is taken only by a piece that can act on it. A door without a target leaves it for
    // another piece.
    EXPECT_TRUE(game::MobileInputAdapter::interactInputThisFrame) << "a door with nothing to move";
    // Cleared by hand, or the waiting tap would go to the button or the platform entered next and
    // disturb the count of "OK par" below.
    game::MobileInputAdapter::interactInputThisFrame = false;
    s.enter<game::buttonFunc>("bareButton");
    s.enter<game::thirdPl>("barePl");
    s.enter<game::FoldTrigger>("bareFold");
    s.enter<game::fixedDoorSc>("bareFall");
    s.pressE();
    s.get<game::buttonFunc>("bareButton")->returnToFalse();
    // Runs past the five seconds after which a falling door is held again, so that step is also
    // reached without a door.
    s.tw.seconds(6);
    // The button still logs its press when it has no fence to shut, and the one E gives exactly
    // one line.
    EXPECT_EQ(s.logCount("OK par"), 1);
    EXPECT_EQ(s.logCount("fixedDoorSc: the door has no rigid body"), 1);
}

}  // namespace
