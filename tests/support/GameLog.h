// Shared helpers for the settings tests: log lines without their stamps, and the audio
// history as "kind object clip" texts.
#pragma once

#include <string>
#include <vector>

#include "game/debug/DebugManager.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/log/Logger.h"
#include "support/TestWorld.h"

namespace game_log {

// "LEVEL message" for every line logged since the world was made.
inline std::vector<std::string> messages(const testing_support::TestWorld& w) {
    std::vector<std::string> out;
    for (const std::string& l : w.logLines()) {
        const auto close = l.find("] ");
        out.push_back(close == std::string::npos ? l : l.substr(close + 2));
    }
    return out;
}

inline std::vector<std::string> audioHistory() {
    std::vector<std::string> out;
    const auto& h = runtime::AudioSystem::current()->history();
    for (std::size_t i = 0; i < h.size(); ++i) {
        const runtime::AudioRecord& r = h.at(i);
        out.push_back(std::string(runtime::toString(r.kind)) + " " + r.object + " " + r.clip);
    }
    return out;
}

// Every test starts with the gate closed, as a run does, and leaves it closed.
struct GateReset {
    GateReset() { game::DebugManager::EnableDebugLogs(false); }
    ~GateReset() { game::DebugManager::EnableDebugLogs(false); }
};

}  // namespace game_log
