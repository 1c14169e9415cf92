// The audio history in the state dump (what played, stopped and paused, newest last) and the
// mixers' parameters.
#include "runtime/audio/AudioAssets.h"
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

// Every loaded mixer's exposed parameters, in decibels, by mixer name.
const bool g_mixerDump = registerDumpSection("mixers", [](nlohmann::json& root) {
    nlohmann::json mixers = nlohmann::json::object();
    for (const platform::AudioMixer* m : audio::mixers()) {
        nlohmann::json params = nlohmann::json::object();
        for (const platform::AudioMixer::Exposed& e : m->exposed()) {
            float dB = 0;
            if (m->getFloat(e.name, dB)) params[e.name] = dB;
        }
        mixers[m->name()] = std::move(params);
    }
    root["mixers"] = std::move(mixers);
});

}  // namespace
}  // namespace runtime
