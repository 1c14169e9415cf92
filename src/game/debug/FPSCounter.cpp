#include "game/debug/FPSCounter.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace game {

void FPSCounter::describe(platform::TypeBuilder& t) {
    t.field("m_FPSText", &FPSCounter::m_FPSText)
        .field("FPSTextObj", &FPSCounter::FPSTextObj)
        .field("showFPS", &FPSCounter::showFPS)
        .field("m_UpdateInterval", &FPSCounter::m_UpdateInterval)
        .field("m_AccumulatedTime", &FPSCounter::m_AccumulatedTime)
        .field("m_FrameCount", &FPSCounter::m_FrameCount)
        .field("m_CurrentFPS", &FPSCounter::m_CurrentFPS)
        .op("UpdateFPSText", &FPSCounter::UpdateFPSText);
}
SL_REGISTER(FPSCounter)

void FPSCounter::onCreate() {
    platform::Time::setTargetFrameRate(kTargetFrameRate);
}

void FPSCounter::onFrame() {
    if (!showFPS) return;
    // Real time, so the readout goes on while the game is paused.
    m_AccumulatedTime += platform::Time::unscaledDeltaTime();
    ++m_FrameCount;
    if (m_AccumulatedTime >= m_UpdateInterval) {
        m_CurrentFPS = static_cast<float>(m_FrameCount) / m_AccumulatedTime;
        UpdateFPSText();
        m_AccumulatedTime = 0;
        m_FrameCount = 0;
    }
}

void FPSCounter::UpdateFPSText() {
    if (!m_FPSText) return;
    scratch_.assign("FPS: ");
    platform::FormatArg(m_CurrentFPS).appendTo(scratch_, "F1");
    m_FPSText->setText(scratch_);
}

}  // namespace game
