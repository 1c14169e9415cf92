// The in-game graphics quality: low, medium or high, each an engine quality level with its own
// effect object shown. Kept under "GraphicsQuality" and applied on the handler's first frame.
#pragma once

#include <string_view>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace game {

class GraphicsHandler : public platform::Behaviour {
    SL_TYPE(GraphicsHandler)
  public:
    enum class GraphicsQuality : int { Low = 0, Medium = 1, High = 2 };

    static constexpr std::string_view GRAPHICS_QUALITY_KEY = "GraphicsQuality";
    // What a store that never had a choice reads as.
    static constexpr int kDefaultQuality = static_cast<int>(GraphicsQuality::Medium);

    // The handler created last.
    static platform::Ref<GraphicsHandler> Instance;

    platform::Ref<platform::GameObject> lowPostProcessingEffect;
    platform::Ref<platform::GameObject> mediumPostProcessingEffect;
    platform::Ref<platform::GameObject> highPostProcessingEffect;

    void onCreate() override;
    void onFirstFrame() override;
    void onQuit() override;
    void onDestroy() override;

    // Shows the index's effect and sets its level; stores it through SetLow/Medium/High only.
    void ApplyGraphicsQuality(int index);
    // The player's choice: applied, stored and flushed.
    void SetGraphicsQuality(int index);
    int GetCurrentQuality();
    void SetLow();
    void SetMedium();
    void SetHigh();

  private:
    void setLevel(GraphicsQuality q);
};

}  // namespace game
