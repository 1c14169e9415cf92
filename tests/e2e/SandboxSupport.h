// Runs of the sandbox level: the headless game on assets/scenes/sandbox.json with keyboard
// movement, the player started where a test needs it, an input script from
// tests/e2e/sandbox/, and the dump read back.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace sandbox
