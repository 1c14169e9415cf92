// The audio history in the state dump: what played, stopped and paused, newest last.
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/World.h"
#include "runtime/driver/Dump.h"

namespace runtime {
namespace {

const bool g_audioDump = registerDumpSection("audio", [](nlohmann::json& root) {
    World* w = World::currentOrNull();
    AudioSystem* audio = w ? w->system<AudioSystem>() : nullptr;
    if (!audio) return;
    nlohmann::json list = nlohmann::json::array();
    const AudioHistory& h = audio->history();
    for (std::size_t i = 0; i < h.size(); ++i) {
        const AudioRecord& r = h.at(i);
        list.push_back({{"frame", r.frame},
                        {"kind", toString(r.kind)},
                        {"object", r.object},
                        {"clip", r.clip},
                        {"gain", r.gain},
                        {"whilePaused", r.whilePaused}});
    }
    root["audio"] = std::move(list);
});

}  // namespace
}  // namespace runtime
