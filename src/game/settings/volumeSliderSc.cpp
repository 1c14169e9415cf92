/*
 * Passes the value a slider reports to DebugManager as a formatted log line.
 */
#include "game/settings/volumeSliderSc.h"

#include "game/debug/DebugManager.h"

namespace game {

SL_DESCRIBE(volumeSliderSc, SL_OPS(OnSliderValueChanged))

void volumeSliderSc::OnSliderValueChanged(float value) {
    DebugManager::LogFormat("Slider Value: {0}", value);
}

}  // namespace game
