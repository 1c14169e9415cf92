// A particle system's run-time state in the state dump, beside its settings.
#include "platform/Particles.h"
#include "runtime/driver/Dump.h"

namespace runtime {
namespace {

const bool g_particlesDump = registerComponentDump(
    "ParticleSystem", [](const platform::Component& c, nlohmann::json& entry) {
        const auto& p = static_cast<const platform::ParticleSystem&>(c);
        entry["playing"] = p.isPlaying();
        entry["emitting"] = p.isEmitting();
        entry["particles"] = p.particleCount();
        entry["time"] = p.time();
    });

}  // namespace
}  // namespace runtime
