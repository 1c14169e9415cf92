// The bots' fight on the game scene, set up the same way for every benchmark that measures
// a frame of it: a new game at the arena's start, two kills' worth of spawns (the first
// robot and two that hunt at once), every robot started; and the move that keeps the chase
// going without a kill, putting the player at the far end of the arena whenever a robot
// comes within 5 m.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameScene.h"
#include "game/enemies/RobotRespawn.h"
#include "game/enemies/robotController.h"
#include "game/player/Life.h"
#include "platform/Object.h"
#include "runtime/input/Devices.h"

namespace bench_fight {

// The started robots, or none (the benchmark skipped with the reason).
inline std::vector<game::robotController*> start(testing_support::TestWorld& tw,
                                                 benchmark::State& state) {
    const std::string err =
        bench_scene::loadGameScene(tw, "[0, -0.1, 246]", {{"ChapterUI", "displayDuration", "0"}});
    if (!err.empty()) {
        state.SkipWithError(err.c_str());
        return {};
    }
    runtime::inputDevices().reset();
    tw.seconds(0.5f);
    auto* spawner = game::RobotRespawn::inst.get();
    if (!spawner || !game::robotController::inst || !game::Life::inst) {
        state.SkipWithError("no fight in the game scene");
        return {};
    }
    for (int i = 0; i < 2; ++i) {
        spawner->multiRespawn();
        tw.frame();
    }
    std::vector<game::robotController*> robots = platform::findAll<game::robotController>();
    for (auto* r : robots) r->startRobot = true;
    return robots;
}

// Whether the player had to be moved away this frame.
inline bool keepAway(const std::vector<game::robotController*>& robots) {
    float nearest = 1e9f, sumZ = 0;
    for (auto* r : robots) {
        nearest = std::min(nearest, r->dist_bet_player);
        sumZ += r->transform().position().z;
    }
    if (nearest > 5.0f) return false;
    const float middle = sumZ / static_cast<float>(robots.size());
    game::Life::inst->transform().setPosition({0, -0.1f, middle < 249 ? 255.5f : 242.5f});
    return true;
}

}  // namespace bench_fight
