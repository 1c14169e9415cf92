// A short lane for the flow tests: ground, the shared player template, a checkpoint manager
// before the save slot (as in the game scene), two checkpoint volumes, a respawn point
// facing back down the lane, and the saved-game notice. The store is the memory store and
// starts empty in every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/flow/CheckpointManager.h"
#include "game/flow/Respawn.h"
#include "game/flow/deathLinks.h"
#include "game/flow/saveAndLoad.h"
#include "game/player/Life.h"
#include "platform/Camera.h"
#include "platform/Prefs.h"
#include "runtime/input/Devices.h"
#include "support/GameLog.h"
#include "support/TestWorld.h"

namespace flowtest {

using platform::Prefs;
using platform::Vec3;

// `extra` lands inside the objects list (leading comma included by the caller).
inline std::string scene(const std::string& managerFields = "{}", const std::string& extra = "") {
    return R"({"version": 1, "name": "Flow",
 "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI", "Player", "Ragdoll"],
 "objects": [
  {"id": "cameraRig", "name": "CameraRig"},
  {"id": "mainCamera", "name": "Main Camera", "tag": "MainCamera",
   "transform": {"position": [9, 2.5, 0], "rotation": [5, -90, 0]},
   "components": [{"type": "Camera", "fields": {"cullingMask": 1}}]},
  {"id": "manager", "name": "CheckpointManager",
   "components": [{"type": "CheckpointManager", "fields": )" +
           managerFields + R"(}]},
  {"id": "slot", "name": "SaveSystem", "components": [{"type": "saveAndLoad", "fields": {
     "playerStartingPosition": [0, -0.1, 1], "saveTextAnimator": {"ref": "notice", "component": "Animator"}}}]},
  {"id": "ground", "name": "Ground", "layer": "Ground", "transform": {"position": [0, -0.5, 10]},
   "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 40]}}]},
  {"id": "cp1", "name": "Checkpoint1", "transform": {"position": [0, 1.5, 4]},
   "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 3, 0.5]}},
                  {"type": "saveTrigger", "fields": {"saveNload": {"ref": "slot"}, "checkpointIndex": 1}}]},
  {"id": "point", "name": "RespawnPoint", "transform": {"position": [0, -0.1, 8], "rotation": [0, 180, 0]}},
  {"id": "respawn", "name": "Respawn", "components": [{"type": "Respawn", "fields": {
     "respawnPoint": {"ref": "point", "component": "Transform"}}}]},
  {"id": "notice", "name": "SavedNotice", "components": [
     {"type": "Text", "fields": {"text": "Game saved", "colour": {"r": 1, "g": 1, "b": 1, "a": 0}}},
     {"type": "Animator", "fields": {"controller": "animators/saved_notice.json"}},
     {"type": "fadeInNotice"}]},
  {"import": "templates/player.json", "transform": {"position": [0, -0.1, 0]}})" +
           extra + R"(
 ]})";
}

struct Flow : ::testing::Test {
    game_log::GateReset gate;
    testing_support::TestWorld w;

    Flow() {
        Prefs::deleteAll();
        runtime::inputDevices().reset();
    }
    ~Flow() override {
        Prefs::deleteAll();
        runtime::inputDevices().reset();
        game::deathLinks::lives = nullptr;
        game::deathLinks::deathScreen = nullptr;
        game::deathLinks::chapters = nullptr;
    }

    // Loads the lane with the gate open, so progress lines can be checked.
    void load(const std::string& managerFields = "{}", const std::string& extra = "") {
        game::DebugManager::EnableDebugLogs(true);
        ASSERT_EQ(w.load(scene(managerFields, extra)), "");
    }
    platform::GameObject* player() { return w.byId("player"); }
    Vec3 playerAt() { return player()->transform().position(); }
    void place(Vec3 p) { player()->transform().setPosition(p); }
    game::saveAndLoad* slot() { return w.byId("slot")->getComponent<game::saveAndLoad>(); }
    game::CheckpointManager* manager() { return game::CheckpointManager::inst.get(); }
    game::Respawn* respawn() { return w.byId("respawn")->getComponent<game::Respawn>(); }
    int logCount(const std::string& line) {
        int n = 0;
        for (const std::string& m : game_log::messages(w)) n += m == line;
        return n;
    }
    void key(platform::Key k) {
        runtime::inputDevices().queueKey(k, true);
        w.frame();
        runtime::inputDevices().queueKey(k, false);
        w.frame();
    }
};

}  // namespace flowtest
