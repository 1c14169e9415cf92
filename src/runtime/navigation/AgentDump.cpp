// A navigation agent's walk in the state dump: where it is going and how.
#include "platform/Navigation.h"
#include "runtime/driver/Dump.h"

namespace runtime {
namespace {

// Invalid leaves the switch and shares the final return with values outside the enum.
const char* statusName(platform::NavPathStatus s) {
    switch (s) {
        case platform::NavPathStatus::Complete:
            return "complete";
        case platform::NavPathStatus::Partial:
            return "partial";
        case platform::NavPathStatus::Invalid:
            break;
    }
    return "invalid";
}

// The bool exists so that its initialiser runs the registration during static initialisation.
const bool g_agentDump = registerComponentDump(
    "NavigationAgent", [](const platform::Component& c, nlohmann::json& entry) {
        // The cast is unchecked: it relies on this callback being registered under the name of the
        // type it casts to.
        const auto& a = static_cast<const platform::NavigationAgent&>(c);
        const platform::Vec3 d = a.destination();
        entry["destination"] = {d.x, d.y, d.z};
        entry["hasPath"] = a.hasPath();
        entry["pathPending"] = a.pathPending();
        entry["pathStatus"] = statusName(a.pathStatus());
        entry["stopped"] = a.isStopped();
    });

}  // namespace
}  // namespace runtime
