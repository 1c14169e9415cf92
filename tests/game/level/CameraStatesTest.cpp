// The camera volumes against the views they select on the rig, the switchboard's follow
// operations and delayed follow stop, the frozen middle view, and volumes in a scene with
// no switchboard.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CameraFixture.h"
#include "game/level/cameraVolumes.h"

using namespace camtest;

namespace {

using Enter = std::function<void(CameraRig&)>;

// Builds a step that adds a new V to the rig it is run on and calls its enter hook directly, with
// no physics overlap involved. The id is captured by value, so the step can sit in a table and run
// later.
template <class V>
Enter enter(std::string who) {
    return [who](CameraRig& r) { r.volume<V>()->onTriggerEnter(r.collider(who)); };
}

TEST(CameraVolumes, EachSelectsItsViewOnTheRig) {
    struct Case {
        const char* what;
        // Runs before the step, so a row can start from a view other than the default one.
        std::function<void(game::VirtualCamStateScript&)> before;  // the view walked in with
        Enter step;
        const char* state;
        const char* live;
    };
    auto none = [](game::VirtualCamStateScript&) {};
    // These set up a starting view through the switchboard itself, so a row such as "back left"
    // has a view to leave. From the default view a volume that selects "main" would pass without
    // doing anything.
    auto fromRight = [](game::VirtualCamStateScript& s) { s.leftToright(); };
    auto fromClose = [](game::VirtualCamStateScript& s) { s.closeUpcam(); };
    auto fromMid = [](game::VirtualCamStateScript& s) { s.mainToWideMid(); };
    // A crate is ignored by most of these volumes, but in the close-up volume it sends the view
    // from "close" back to "main". The first cam volume answers to the cam_box tag and leaves the
    // view alone for the player.
    const Case cases[] = {
        {"to mid", none, enter<game::camachangertoMid>("player"), "mid", "MidCam"},
        {"to mid, a crate", none, enter<game::camachangertoMid>("crate"), "main", "WideCam"},
        {"mid two", none, enter<game::camMidVTwo>("player"), "mid", "MidCam"},
        {"close-up", none, enter<game::closeUpCamTrigger>("player"), "close", "CloseCam"},
        {"close-up over mid", fromMid, enter<game::closeUpCamTrigger>("player"), "close",
         "CloseCam"},
        {"crate in the close-up", fromClose, enter<game::closeUpCamTrigger>("crate"), "main",
         "WideCam"},
        {"right", none, enter<game::roomCamChangerRight>("player"), "right", "RightCam"},
        {"right from close", fromClose, enter<game::roomCamChangerRight>("player"), "right",
         "RightCam"},
        {"right, a crate", none, enter<game::roomCamChangerRight>("crate"), "main", "WideCam"},
        {"back left", fromRight, enter<game::roomCamRotateLeft>("player"), "main", "WideCam"},
        {"back left from close", fromClose, enter<game::roomCamRotateLeft>("player"), "main",
         "WideCam"},
        {"drain exit", fromMid, enter<game::drainCamDisable>("player"), "main", "WideCam"},
        {"first cam, cam box", none, enter<game::firstCamSc>("camBox"), "right", "RightCam"},
        {"first cam, player", none, enter<game::firstCamSc>("player"), "main", "WideCam"},
    };
    // Every row gets a new rig, so no view carries over from the row before. Two frames after the
    // setup let the rig reach its starting view, and two after the step let the new one show.
    for (const Case& c : cases) {
        CameraRig r;
        c.before(*r.script);
        r.tw.frames(2);
        c.step(r);
        r.tw.frames(2);
        // The animator's state and the brain's live camera are checked apart, since the first can
        // be right while the instruction that maps it to a camera is wrong.
        EXPECT_TRUE(r.inState(c.state)) << c.what;
        EXPECT_EQ(r.liveCamera(), c.live) << c.what;
    }
}

// Every row starts with the wide and middle cameras following nothing, so a wide camera that
// follows the player afterwards can only have got that from the volume.
TEST(CameraVolumes, FollowingVolumesGiveTheWideCameraThePlayerBack) {
    struct Case {
        const char* what;
        Enter step;
        bool refollows;
    };
    const Case cases[] = {
        {"right", enter<game::roomCamChangerRight>("player"), true},
        {"left", enter<game::roomCamRotateLeft>("player"), true},
        {"drain", enter<game::drainCamDisable>("player"), true},
        {"first cam", enter<game::firstCamSc>("camBox"), true},
        {"close-up", enter<game::closeUpCamTrigger>("player"), false},
        {"to mid", enter<game::camachangertoMid>("player"), false},
    };
    for (const Case& c : cases) {
        CameraRig r;
        r.script->playerFollowStop();
        ASSERT_EQ(r.follow("wide"), nullptr);
        c.step(r);
        // No frame runs between the step and this check, so the volume has to give the player back
        // within its enter hook.
        EXPECT_EQ(r.follow("wide"), c.refollows ? r.playerTransform() : nullptr) << c.what;
        EXPECT_EQ(r.follow("mid"), nullptr) << c.what << ": the middle camera stays put";
    }
}

TEST(CameraVolumes, FirstCamWritesItsLineWhateverTheGate) {
    CameraRig r;
    // The rig's constructor opened the gate, so it has to be closed after the rig is built. The
    // first line is written regardless, while the switchboard's follow line goes through the gate.
    game::DebugManager::EnableDebugLogs(false);
    enter<game::firstCamSc>("camBox")(r);
    EXPECT_TRUE(r.tw.logged("Camera started to fit"));
    EXPECT_FALSE(r.tw.logged("Cam is Follwing")) << "the gate is closed";
}

TEST(CameraSwitchboard, RoomWideJumpsAtOnceAndHoldsItsCameraStill) {
    CameraRig r;
    r.script->roomWideCam();
    // Checked straight after the call with no frame between. The other views are given two frames
    // before they are checked.
    EXPECT_TRUE(r.inState("roomWide")) << "no transition, no update needed";
    EXPECT_EQ(r.follow("room"), nullptr);
    EXPECT_TRUE(r.tw.logged("Hi hello"));
    const platform::Vec3 before = r.cam("room").transform().position();
    // The player moves by 5 along z. A camera that still followed would move along, so the equal
    // position below shows that dropping the follow target really holds the view.
    r.tw.byId("player")->transform().setPosition({0, 0, 5});
    r.tw.frames(3);
    EXPECT_EQ(r.liveCamera(), "RoomWideCam");
    EXPECT_EQ(r.cam("room").transform().position(), before);
}

TEST(CameraSwitchboard, FollowStopAndRefollowWithTheirLines) {
    CameraRig r;
    r.script->playerFollowStop();
    EXPECT_EQ(r.follow("wide"), nullptr);
    EXPECT_EQ(r.follow("mid"), nullptr);
    EXPECT_NE(r.follow("close"), nullptr) << "only the wide and middle cameras stop";
    EXPECT_TRUE(r.tw.logged("INFO Cam Stopped Follwing"));
    r.script->wideCamrefollow();
    EXPECT_EQ(r.follow("wide"), r.playerTransform());
    // The refollow is for the wide camera alone; the middle one stays without a target after a
    // stop.
    EXPECT_EQ(r.follow("mid"), nullptr);
    EXPECT_TRUE(r.tw.logged("INFO Cam is Follwing"));
}

// The stop is timed from mainToWideMidAgain and a later refollow does not cancel it. The refollow
// comes about 2 s in, the first check at about 4.8 s, and the last at about 5.1 s, when both
// targets are gone again.
TEST(CameraSwitchboard, WideMidAgainStopsFollowingFiveSecondsLaterEvenAfterARefollow) {
    CameraRig r;
    r.script->mainToWideMid();
    r.tw.frames(2);
    r.script->mainToWideMidAgain();
    r.tw.frames(2);
    EXPECT_TRUE(r.inState("main"));
    r.tw.seconds(2.0f);
    r.script->wideCamrefollow();
    r.tw.seconds(2.8f);
    EXPECT_EQ(r.follow("wide"), r.playerTransform()) << "before the five seconds";
    r.tw.seconds(0.3f);
    EXPECT_EQ(r.follow("wide"), nullptr);
    EXPECT_EQ(r.follow("mid"), nullptr);
}

TEST(CameraVolumes, MidTwoFreezesTheViewASecondInUntilThePlayerLeaves) {
    CameraRig r;
    // Enter and exit must reach the same instance, because the wait and the freeze belong to the
    // volume that was entered. That is why the pointer is kept here and enter<V>() is not used.
    auto* v = r.volume<game::camMidVTwo>();
    v->onTriggerEnter(r.collider("player"));
    r.tw.seconds(0.9f);
    EXPECT_TRUE(r.animator->enabled());
    // 0.9 s plus 0.2 s gives 1.1 s, just past the one-second wait. The freeze consists of
    // disabling the rig's animator.
    r.tw.seconds(0.2f);
    EXPECT_FALSE(r.animator->enabled());
    // Frozen: the close-up asked for now does not show.
    r.script->closeUpcam();
    r.tw.frames(3);
    EXPECT_EQ(r.liveCamera(), "MidCam");
    v->onTriggerExit(r.collider("crate"));
    EXPECT_FALSE(r.animator->enabled()) << "only the player's exit thaws it";
    v->onTriggerExit(r.collider("player"));
    r.tw.frames(2);
    EXPECT_TRUE(r.animator->enabled());
    // The close-up asked for during the freeze was held, not lost, and shows once the animator
    // runs again.
    EXPECT_EQ(r.liveCamera(), "CloseCam");
}

TEST(CameraVolumes, LeavingMidTwoWithinTheSecondLeavesTheViewRunning) {
    CameraRig r;
    auto* v = r.volume<game::camMidVTwo>();
    v->onTriggerEnter(r.collider("player"));
    r.tw.seconds(0.5f);
    v->onTriggerExit(r.collider("player"));
    // The player left at 0.5 s, and this runs on to 1.5 s, past the moment when the freeze would
    // have come. Leaving therefore has to cancel the pending freeze.
    r.tw.seconds(1.0f);
    EXPECT_TRUE(r.animator->enabled());
    // Besides the enabled flag, this shows that the view can still change: it goes from the middle
    // camera back to the wide one.
    r.script->rightToleft();
    r.tw.frames(2);
    EXPECT_EQ(r.liveCamera(), "WideCam");
}

TEST(CameraVolumes, DrainModifierMarksThePlayerAndDrivesTheRigOnCall) {
    CameraRig r;
    auto* m = r.volume<game::VirtualCamModi>();
    m->stateDrivenCamera = r.tw.byId("rig");
    // Both flags are set to true by hand, so that the first frame has something to clear.
    m->isInDrain = true;
    m->playerIsIn = true;
    r.tw.frame();
    EXPECT_FALSE(m->isInDrain) << "cleared on first frame";
    EXPECT_FALSE(m->playerIsIn);
    m->onTriggerEnter(r.collider("crate"));
    EXPECT_FALSE(m->isInDrain);
    m->onTriggerEnter(r.collider("player"));
    EXPECT_TRUE(m->isInDrain);
    m->onTriggerExit(r.collider("player"));
    EXPECT_FALSE(m->isInDrain);

    // Both calls below take effect before they return, with no frame in between, in spite of the
    // "delay" in their names.
    m->disableCamDelay();
    EXPECT_FALSE(r.animator->enabled());
    m->delayFollowStop();
    EXPECT_EQ(r.follow("wide"), nullptr);
    // The drain's exit volume turns the rig back on.
    auto* exit = r.volume<game::drainCamDisable>();
    // This volume needs its own reference to the rig in order to switch the animator on. Giving
    // the player back to the wide camera goes through the switchboard.
    exit->stateDrivenCamera = r.tw.byId("rig");
    exit->onTriggerEnter(r.collider("player"));
    EXPECT_TRUE(r.animator->enabled());
    EXPECT_EQ(r.follow("wide"), r.playerTransform());
}

TEST(CameraVolumes, WithoutASwitchboardAVolumeReportsAndDoesNothing) {
    CameraRig r(/*withSwitchboard=*/false);
    // The instance is static, so this also makes sure that no switchboard from an earlier rig is
    // still reachable.
    ASSERT_EQ(game::VirtualCamStateScript::inst.get(), nullptr);
    r.volume<game::roomCamChangerRight>()->onTriggerEnter(r.collider("player"));
    // A crate is used on purpose: in the close-up volume it asks for the main view, so that branch
    // needs the switchboard too and has to report that there is none.
    r.volume<game::closeUpCamTrigger>()->onTriggerEnter(r.collider("crate"));
    r.tw.frames(2);
    EXPECT_TRUE(r.inState("main"));
    EXPECT_TRUE(r.tw.logged("ERROR roomCamChangerRight: no VirtualCamStateScript in the scene"));
    EXPECT_TRUE(r.tw.logged("ERROR closeUpCamTrigger: no VirtualCamStateScript in the scene"));
}

}  // namespace
