/*
 * Counts frames and real time until the update interval is reached, then turns them into an
 * average, writes it to the text widget and starts a new window.
 */
#include "game/debug/FPSCounter.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace game {

SL_DESCRIBE(FPSCounter,
            SL_FIELDS(m_FPSText, FPSTextObj, showFPS, m_UpdateInterval, m_AccumulatedTime,
                      m_FrameCount, m_CurrentFPS) SL_OPS(UpdateFPSText))

void FPSCounter::onCreate() {
    platform::Time::setTargetFrameRate(kTargetFrameRate);
}

void FPSCounter::onFrame() {
    if (!showFPS) return;
    // Real time, so the readout goes on while the game is paused.
    m_AccumulatedTime += platform::Time::unscaledDeltaTime();
    ++m_FrameCount;
    if (m_AccumulatedTime >= m_UpdateInterval) {
        // Divides by the time measured, not the interval, because the last frame usually
        // overshoots it: 30 frames in 0.5 s give 60.0.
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
