// A small camera rig built from scene text: the state-driven camera with the game's rig
// controller, one virtual camera per view, a main camera with its brain, the switchboard,
// and a player and a crate whose colliders the tests push into the volumes' hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/debug/DebugManager.h"
#include "game/level/VirtualCamStateScript.h"
#include "platform/Animation.h"
#include "platform/CameraRig.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace camtest {

using platform::GameObject;

// Returns the scene as JSON text. The switchboard is spliced in after the StateDrivenCamera, and
// its text brings its own leading comma, so the component list stays valid JSON with or without
// it. The five virtual cameras are children of the rig.
inline std::string rigScene(bool withSwitchboard = true) {
    std::string script = withSwitchboard ? R"(,
       {"type": "VirtualCamStateScript", "fields": {"widecam": {"ref": "wide"},
        "Mid_cam": {"ref": "mid"}, "roomWideCamMain": {"ref": "room"}, "player": {"ref": "player"}}})"
                                         : "";
    // The same x serves as position and as follow offset. The mid camera, for example, starts at
    // (20, 0, 0) and follows the player with an offset of (20, 0, 0).
    auto cam = [](const char* id, const char* name, int x) {
        return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
               R"(", "transform": {"position": [)" + std::to_string(x) +
               R"(, 0, 0]}, "components": [{"type": "VirtualCamera", "fields": {"follow": {"ref": "player", "component": "Transform"}, "followOffset": [)" +
               std::to_string(x) + R"(, 0, 0]}}]})";
    };
    // Each instruction ties an animator state to a camera, and the two names differ in places:
    // state "main" shows the camera with id "wide", "roomWide" the one with id "room". Both blends
    // are 0, so a test need not wait out a blend before asking which camera is live.
    return R"({"version": 1, "objects": [
      {"id": "player", "name": "Player", "tag": "Player", "components": [{"type": "BoxCollider"}]},
      {"id": "crate", "name": "Crate", "tag": "box", "components": [{"type": "BoxCollider"}]},
      {"id": "camBox", "name": "CamBox", "tag": "cam_box", "components": [{"type": "BoxCollider"}]},
      {"id": "main", "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
        {"type": "CameraBrain", "fields": {"defaultBlend": 0}}]},
      {"id": "rig", "name": "Rig", "components": [
        {"type": "Animator", "fields": {"controller": "animators/camera_rig.json"}},
        {"type": "StateDrivenCamera", "fields": {"defaultBlend": 0, "instructions": [
          {"state": "main", "camera": {"ref": "wide", "component": "VirtualCamera"}},
          {"state": "mid", "camera": {"ref": "mid", "component": "VirtualCamera"}},
          {"state": "close", "camera": {"ref": "close", "component": "VirtualCamera"}},
          {"state": "right", "camera": {"ref": "right", "component": "VirtualCamera"}},
          {"state": "roomWide", "camera": {"ref": "room", "component": "VirtualCamera"}}]}})" +
           script + R"(], "children": [)" + cam("wide", "WideCam", 10) + "," +
           cam("mid", "MidCam", 20) + "," + cam("close", "CloseCam", 30) + "," +
           cam("right", "RightCam", 40) + "," + cam("room", "RoomWideCam", 50) + R"(]},
      {"id": "volumes", "name": "Volumes"}]})";
}

struct CameraRig {
    testing_support::TestWorld tw;
    game::VirtualCamStateScript* script = nullptr;
    platform::Animator* animator = nullptr;
    platform::CameraBrain* brain = nullptr;

    // The log gate opens before the load, so gated lines written from then on can be checked. The
    // load is checked with EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    // One frame runs before a test gets the rig.
    explicit CameraRig(bool withSwitchboard = true) {
        game::DebugManager::EnableDebugLogs(true);
        const std::string err = tw.load(rigScene(withSwitchboard));
        EXPECT_EQ(err, "");
        // Without the switchboard there is no such component in the scene, so a test that passes
        // false must not go through this pointer.
        script = tw.byId("rig")->getComponent<game::VirtualCamStateScript>();
        animator = tw.byId("rig")->getComponent<platform::Animator>();
        brain = tw.byId("main")->getComponent<platform::CameraBrain>();
        tw.frame();
    }
    // The gate is static state that outlives the rig, so it is shut again for the tests that
    // follow.
    ~CameraRig() { game::DebugManager::EnableDebugLogs(false); }

    template <class T>
    T* volume() {
        // Each call adds another component to the one "volumes" object. A test that needs enter
        // and exit on the same volume must keep the pointer from a single call.
        return tw.add<T>(tw.byId("volumes"));
    }
    platform::Collider& collider(std::string_view id) {
        return *tw.byId(id)->getComponent<platform::Collider>();
    }
    bool inState(std::string_view state) const {
        return animator->isInState(platform::Animator::hash(state));
    }
    std::string liveCamera() const {
        // With no live camera the text "(none)" comes back, so a failed comparison prints
        // something readable.
        platform::VirtualCamera* live = brain->liveCamera();
        return live ? live->name() : "(none)";
    }
    platform::VirtualCamera& cam(std::string_view id) {
        return *tw.byId(id)->getComponent<platform::VirtualCamera>();
    }
    // A null result means the camera follows nothing. Otherwise compare it by address with
    // playerTransform().
    const platform::Transform* follow(std::string_view id) { return cam(id).follow.get(); }
    const platform::Transform* playerTransform() { return &tw.byId("player")->transform(); }
};

}  // namespace camtest
