/*
 * Links the settings dropdown to GraphicsHandler, which does the applying and storing. The stored
 * quality is read into the dropdown once at start, and later changes go to the handler's
 * SetGraphicsQuality.
 */
#include "game/settings/GraphicsSettings.h"

#include "game/settings/GraphicsHandler.h"
#include "platform/Log.h"

namespace game {

SL_DESCRIBE(GraphicsSettings, SL_FIELDS(graphicsDropdown) SL_OPS(OnGraphicsQualityChanged))

void GraphicsSettings::onFirstFrame() {
    if (!graphicsDropdown) return;
    graphicsDropdown->onValueChanged.add([this](int index) { OnGraphicsQualityChanged(index); },
                                         this);
    if (GraphicsHandler::Instance) {
        const int q = GraphicsHandler::Instance->GetCurrentQuality();
        platform::logInfo(
            platform::format("[GraphicsSettings] Setting dropdown to saved quality: {0}", q));
        // Set without notifying, because the listener added above would otherwise take the stored
        // value for a user's change and have it applied and saved again.
        graphicsDropdown->setValueWithoutNotify(q);
    }
}

void GraphicsSettings::onDestroy() {
    // The listener's lambda holds this, so it has to leave the dropdown before the object goes.
    if (graphicsDropdown) graphicsDropdown->onValueChanged.removeOwner(this);
}

void GraphicsSettings::OnGraphicsQualityChanged(int qualityIndex) {
    platform::logInfo(
        platform::format("[GraphicsSettings] Dropdown changed to: {0}", qualityIndex));
    if (GraphicsHandler::Instance) GraphicsHandler::Instance->SetGraphicsQuality(qualityIndex);
}

}  // namespace game
