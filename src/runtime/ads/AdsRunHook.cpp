// The run's choice of simulator mode (--ads) and of its timing (--ads-latency).
//
// Headless, the simulator runs on the frame clock: initialization, each load, a failure to
// show and a shown ad's close each take the latency in frames (default 30), so a run gives
// the same answers at the same frames every time. At a window it keeps the wall clock (a
// given latency becomes that many sixtieths of a second); the desktop front end then turns
// the timed close off and closes the card when the player does.
#include "runtime/ads/AdsSimulator.h"
#include "runtime/driver/Runner.h"

namespace runtime {
namespace {

constexpr int kHeadlessLatencyFrames = 30;

const bool g_adsHook = registerRunHook(
    "ads", 60,
    RunHook{[](const RunOptions& o, World&) -> std::string {
                const auto mode = AdsSimulator::parseMode(o.ads);
                if (!mode) return "--ads expects fill, nofill or fail, got \"" + o.ads + "\"";
                AdsSimulator::setMode(*mode);
                AdsSimulator::setAutoClose(AdsSimulator::Millis(2000));
                if (o.headless) {
                    AdsSimulator::useFrameClock(o.adsLatency.value_or(kHeadlessLatencyFrames));
                } else {
                    AdsSimulator::useFrameClock(std::nullopt);
                    if (o.adsLatency) {
                        const AdsSimulator::Millis ms(*o.adsLatency * 1000LL / 60);
                        AdsSimulator::setLatency(ms, ms, ms);
                        AdsSimulator::setAutoClose(ms);
                    }
                }
                return {};
            },
            [](World&) {
                AdsSimulator::cancelPending();
                AdsSimulator::useFrameClock(std::nullopt);
            }});

}  // namespace
}  // namespace runtime
