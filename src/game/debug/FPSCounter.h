// Fixes the target frame rate and, while showFPS is on, shows the frame rate averaged over
// windows of real time.
#pragma once

#include <string>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class FPSCounter : public platform::Behaviour {
    SL_TYPE(FPSCounter)
  public:
    platform::Ref<platform::Text> m_FPSText;
    platform::Ref<platform::GameObject> FPSTextObj;  // holder of the readout
    bool showFPS = false;
    float m_UpdateInterval = 0.5f;
    float m_AccumulatedTime = 0;
    int m_FrameCount = 0;
    float m_CurrentFPS = 0;

    static constexpr int kTargetFrameRate = 120;

    void onCreate() override;
    void onFrame() override;

    // Writes "FPS: 59.9" into the text widget, when there is one.
    void UpdateFPSText();
    float GetCurrentFPS() const { return m_CurrentFPS; }

  private:
    std::string scratch_;  // reused, so the readout does not allocate once warm
};

}  // namespace game
