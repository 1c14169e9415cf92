// The animator in the state dump: every layer's state, weight and cross-fade, beside the
// registered fields (which show layer 0 alone).
#include "runtime/animation/Animator.h"
#include "runtime/driver/Dump.h"

namespace runtime {
namespace {

const bool g_animatorDump =
    registerComponentDump("Animator", [](const platform::Component& c, nlohmann::json& entry) {
        const auto& a = static_cast<const AnimatorComponent&>(c);
        const StateMachine& sm = a.machine();
        const AnimatorController* ctl = sm.controller();
        nlohmann::json layers = nlohmann::json::array();
        for (int l = 0; ctl && l < sm.layerCount(); ++l) {
            const LayerDef& def = ctl->layers[static_cast<std::size_t>(l)];
            auto stateName = [&](int s) -> nlohmann::json {
                if (s < 0 || s >= static_cast<int>(def.states.size())) return nullptr;
                return def.states[static_cast<std::size_t>(s)].name;
            };
            const bool fading = sm.inTransition(l);
            layers.push_back({{"name", def.name},
                              {"weight", sm.layerWeight(l)},
                              {"state", stateName(sm.currentState(l))},
                              {"normalizedTime", sm.normalizedTime(l)},
                              // The state a cross-fade goes to and how far it is, 0..1.
                              {"fadingTo", fading ? stateName(sm.nextState(l)) : nullptr},
                              {"fadeProgress", fading ? sm.transitionProgress(l) : 0.0f}});
        }
        entry["layers"] = std::move(layers);
    });

}  // namespace
}  // namespace runtime
