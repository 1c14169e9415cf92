#include "game/settings/volumeSliderSc.h"

#include "game/debug/DebugManager.h"

namespace game {

void volumeSliderSc::describe(platform::TypeBuilder& t) {
    t.op("OnSliderValueChanged", &volumeSliderSc::OnSliderValueChanged);
}
SL_REGISTER(volumeSliderSc)

void volumeSliderSc::OnSliderValueChanged(float value) {
    DebugManager::LogFormat("Slider Value: {0}", value);
}

}  // namespace game
