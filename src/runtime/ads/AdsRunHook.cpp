// The run's choice of simulator mode (--ads). Headless, a shown ad closes itself after 2 s;
// the desktop front end turns that off and closes the ad from its card's button.
#include "runtime/ads/AdsSimulator.h"
#include "runtime/driver/Runner.h"

namespace runtime {
namespace {

const bool g_adsHook = registerRunHook(
    "ads", 60,
    RunHook{[](const RunOptions& o, World&) -> std::string {
                const auto mode = AdsSimulator::parseMode(o.ads);
                if (!mode) return "--ads expects fill, nofill or fail, got \"" + o.ads + "\"";
                AdsSimulator::setMode(*mode);
                AdsSimulator::setAutoClose(AdsSimulator::Millis(2000));
                return {};
            },
            [](World&) { AdsSimulator::cancelPending(); }});

}  // namespace
}  // namespace runtime
