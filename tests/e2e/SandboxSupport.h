// Runs of the sandbox level: the headless game on assets/scenes/sandbox.json with keyboard
// movement, the player started where a test needs it, an input script from
// tests/e2e/sandbox/, and the dump read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Run.h"

namespace sandbox {

using nlohmann::json;
using testing_support::RunResult;

// Where the player stands at the start: z along the lane and yaw 0 (facing +z) or 180.
struct Start {
    float z = 0;
    float yaw = 0;
};

// A copy of the sandbox with the player's start moved; the import inside it still finds
// the player template in the assets folder.
inline std::string sceneFrom(Start s) {
    std::ifstream in(std::string(SIDELANE_ASSETS_DIR) + "/scenes/sandbox.json");
    std::stringstream text;
    text << in.rdbuf();
    json scene = json::parse(text.str());
    for (json& o : scene["objects"])
        if (o.contains("import") && o["import"] == "templates/player.json") {
            o["transform"]["position"] = {0, -0.1, s.z};
            o["transform"]["rotation"] = {0, s.yaw, 0};
        }
    char dir[] = "/tmp/sidelane-sandbox-XXXXXX";
    const std::string path = std::string(mkdtemp(dir) ? dir : "/tmp") + "/sandbox.json";
    std::ofstream(path) << scene.dump(1);
    return path;
}

// Plays `script` (a file under tests/e2e/sandbox/, or "" for none) for `frames` frames.
inline RunResult play(Start s, const std::string& script, int frames,
                      std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     sceneFrom(s),
                                     "--frames",
                                     std::to_string(frames),
                                     "--prefs",
                                     ":memory:",
                                     "--set",
                                     "MobileInputAdapter.autoDetectMobile=false",
                                     "--set",
                                     "MobileInputAdapter.useMobileInput=false"};
    if (!script.empty()) {
        args.push_back("--input");
        args.push_back(testing_support::testFile("e2e/sandbox/" + script));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return testing_support::runGame(args);
}

inline const json& object(const RunResult& r, const std::string& path) {
    return testing_support::dumpObject(r.dump, path);
}
inline const json& fields(const RunResult& r, const std::string& path, const std::string& type) {
    static const json none = json::object();
    const json& c = testing_support::dumpComponent(object(r, path), type);
    return c.is_null() ? none : c["fields"];
}
inline bool enabled(const RunResult& r, const std::string& path, const std::string& type) {
    const json& c = testing_support::dumpComponent(object(r, path), type);
    return !c.is_null() && c.value("enabled", false);
}
inline const json& life(const RunResult& r) {
    return fields(r, "Player", "Life");
}
inline float coord(const RunResult& r, const std::string& path, int axis) {
    const json& o = object(r, path);
    return o.is_null() ? NAN : o["position"][axis].get<float>();
}
inline float y(const RunResult& r, const std::string& path = "Player") {
    return coord(r, path, 1);
}
inline float z(const RunResult& r, const std::string& path = "Player") {
    return coord(r, path, 2);
}
inline float yaw(const RunResult& r) {
    const json& o = object(r, "Player");
    return o.is_null() ? NAN : o["rotation"][1].get<float>();
}
// The player animator's current state and a parameter's text ("True", "0.4", ...).
inline std::string animState(const RunResult& r) {
    return fields(r, "Player", "Animator").value("state", "");
}
inline std::string animParam(const RunResult& r, const std::string& name) {
    std::string all = fields(r, "Player", "Animator").value("parameters", "");
    std::string key = name + "=";
    for (std::size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + 1))
        if (at == 0 || all[at - 1] == ' ') {
            std::size_t end = all.find(' ', at);
            return all.substr(at + key.size(),
                              end == std::string::npos ? std::string::npos : end - at - key.size());
        }
    return "";
}
// Audio history records of a clip on the player ("play", "stop", ...).
inline int audioCount(const RunResult& r, const std::string& kind, const std::string& clip) {
    int n = 0;
    if (r.dump.contains("audio"))
        for (const json& a : r.dump["audio"])
            if (a.value("kind", "") == kind && a.value("clip", "").find(clip) != std::string::npos)
                ++n;
    return n;
}
inline int logCount(const RunResult& r, const std::string& fragment) {
    int n = 0;
    for (std::size_t at = r.err.find(fragment); at != std::string::npos;
         at = r.err.find(fragment, at + 1))
        ++n;
    return n;
}

// A headless run of the game scene with keyboard (or touch) movement, its dumps read back one state
// a line. `dump` is the flag and its value ({"--dump-at", "60,120"}, {"--dump-every", "5"}); a
// `continueAt` of 0 or more continues a saved game standing there on the lane; the title card's
// three-second hold is kept only when `titleCardHold` is true.
struct GameLines {
    RunResult run;
    std::vector<json> states;  // one per dumped frame
};
struct GameRun {
    std::string script;  // an input script's path
    int frames = 0;
    std::vector<std::string> dump;
    float continueAt = -1;
    bool titleCardHold = false;
    // The scene to run: the game scene, or a test's copy of it with something added.
    std::string scene = "game.json";
    std::string inputProfile = "desktop";
    std::vector<std::string> extra = {};  // more arguments ({"--pref", "weapon=int:1"})
};
inline GameLines playGameScene(const GameRun& g) {
    char dir[] = "/tmp/sidelane-game-XXXXXX";
    const std::string folder = mkdtemp(dir);
    const std::string path = folder + "/dump.jsonl";
    std::vector<std::string> args = {
        "--headless", "--scene",  g.scene,        "--frames",        std::to_string(g.frames),
        "--prefs",    ":memory:", "--debug-logs", "--input-profile", g.inputProfile,
        "--input",    g.script};
    if (!g.titleCardHold) args.insert(args.end(), {"--set", "ChapterUI.displayDuration=0"});
    args.insert(args.end(), g.dump.begin(), g.dump.end());
    args.insert(args.end(), g.extra.begin(), g.extra.end());
    args.insert(args.end(), {"--dump", path});
    if (g.continueAt >= 0)
        args.insert(args.end(), {"--pref", "alreadyPlayed=int:1", "--pref", "playerY=float:-0.1",
                                 "--pref", "playerZ=float:" + std::to_string(g.continueAt)});
    GameLines r{testing_support::runGame(args, false), {}};
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        r.states.push_back(json::parse(line, nullptr, false));
    std::system(("rm -rf '" + folder + "'").c_str());
    return r;
}

// The game-over flow's log lines, in order, for lives lost at checkpoint `current` and the
// restart one checkpoint back, after the first advertisement of the run (the simulator's
// default mode fills it; it closes itself after the headless latency).
inline std::vector<std::string> gameOverLines(int current) {
    return {"INFO LifeManager: Lost a life. Lives remaining: 2",
            "INFO LifeManager: Lost a life. Lives remaining: 1",
            "INFO LifeManager: Lost a life. Lives remaining: 0",
            "INFO LifeManager: All lives lost - Game Over",
            "INFO [LifeManager] OnGameOver triggered. AdsManager.inst=exists",
            "INFO [LifeManager] Calling ShowGameOverAd...",
            "INFO [AdsManager] ShowGameOverAd called. AdLoaded=True, Ad=exists, CanShow=True",
            "INFO [AdsManager] Showing interstitial ad (game over).",
            "INFO [AdsManager] Ad closed. Pre-loading next ad.",
            "INFO [LifeManager] Ad completed callback fired — restarting chapter.",
            "INFO [LifeManager] RestartChapterAfterGameOver — delegating to "
            "Respawn.RestartChapter (checkpoint-1).",
            "INFO All lives lost - respawning at checkpoint-1",
            "INFO Current checkpoint: " + std::to_string(current),
            "INFO Respawning at checkpoint: " + std::to_string(current - 1),
            "INFO [LifeManager] Game-over flow complete. Lives: 3"};
}

}  // namespace sandbox
