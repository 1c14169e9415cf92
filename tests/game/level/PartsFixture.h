// A small stage for the pieces the player operates: a player (tagged "Player", with the game's
// input actions enabled, a character mover and a resting controller), the icon prompt, and
// one object per piece with a stand-in animator. Trigger hooks are called with the player's
// collider, so a test says exactly when the player is in a volume.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/debug/DebugManager.h"
#include "game/input/MobileInputAdapter.h"
#include "game/player/Life.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "runtime/input/Devices.h"
#include "support/FakeAnimator.h"
#include "support/GameLog.h"
#include "support/TestWorld.h"

namespace partstest {

using platform::GameObject;
using testing_support::FakeAnimator;

// `pieces` are more scene objects (JSON, each followed by a comma).
inline std::string stageScene(std::string_view pieces, bool withIcons = true) {
    std::string icons = withIcons ? R"(
      {"id": "icons", "name": "Icons", "components": [{"type": "mainIconController", "fields": {
        "pushIcon": {"ref": "pushIcon"}, "climbIcon": {"ref": "climbIcon"},
        "interIcon": {"ref": "interIcon"}}}]},)"
                                  : "";
    return std::string(R"({"version": 1, "objects": [
      {"id": "player", "name": "Player", "tag": "Player", "components": [
        {"type": "PlayerInput", "fields": {"actions": "input/PlayerInputs.json", "defaultMap": "Player"}},
        {"type": "CharacterMover"}, {"type": "AudioManager"},
        {"type": "Life", "enabled": false, "fields": {"controller": {"ref": "player", "component": "CharacterMover"}}}]},
      {"id": "pushIcon", "name": "PushIcon", "components": [{"type": "FakeAnimator"}]},
      {"id": "climbIcon", "name": "ClimbIcon", "components": [{"type": "FakeAnimator"}]},
      {"id": "interIcon", "name": "InterIcon", "components": [{"type": "FakeAnimator"}]},)") +
           icons + std::string(pieces) + R"(
      {"id": "end", "name": "End"}]})";
}

struct Stage {
    testing_support::TestWorld tw;

    explicit Stage(std::string_view pieces, bool withIcons = true) {
        runtime::inputDevices().reset();
        game::MobileInputAdapter::interactInputThisFrame = false;
        game::DebugManager::EnableDebugLogs(true);
        const std::string err = tw.load(stageScene(pieces, withIcons));
        EXPECT_EQ(err, "");
        tw.frame();
    }
    ~Stage() {
        game::DebugManager::EnableDebugLogs(false);
        game::MobileInputAdapter::interactInputThisFrame = false;
        runtime::inputDevices().reset();
    }

    GameObject* obj(std::string_view id) { return tw.byId(id); }
    template <class T>
    T* get(std::string_view id) {
        return obj(id)->getComponent<T>();
    }
    FakeAnimator* anim(std::string_view id) { return get<FakeAnimator>(id); }
    bool flag(std::string_view id, std::string_view param) {
        return anim(id)->getBool(platform::Animator::hash(param));
    }
    platform::Collider& playerCollider() {
        return *obj("player")->getComponent<platform::Collider>();
    }
    template <class T>
    void enter(std::string_view id) {
        get<T>(id)->onTriggerEnter(playerCollider());
    }
    template <class T>
    void leave(std::string_view id) {
        get<T>(id)->onTriggerExit(playerCollider());
    }
    game::Life& life() { return *get<game::Life>("player"); }

    // E pressed for one frame and released in the next.
    void pressE() {
        runtime::inputDevices().queueKey(platform::Key::E, true);
        tw.frame();
        runtime::inputDevices().queueKey(platform::Key::E, false);
        tw.frame();
    }
    // A tap on the touch interact control, taken in the next frame.
    void tap() {
        game::MobileInputAdapter::TriggerInteract();
        tw.frame();
    }
    int logCount(std::string_view line) {
        int n = 0;
        for (const std::string& m : game_log::messages(tw)) n += m.ends_with(line);
        return n;
    }
};

}  // namespace partstest
