/*
 * Ties a dropdown to the engine's quality level in both directions. A choice in the dropdown goes
 * to the engine, the preferences and the loader's own copy, while LoadGraphics takes an index from
 * outside and puts it into the dropdown and the engine.
 */
#include "game/settings/GraphicControl.h"

#include "game/settings/dataLoader.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Quality.h"

namespace game {

SL_DESCRIBE(GraphicControl,
            SL_FIELDS(dropdown) SL_OPS(LoadGraphics, ChangeSelectedItem, OnDropdownValueChanged,
                                       InitializeDropdownOptions))

void GraphicControl::onFirstFrame() {
    if (!dropdown) return;
    // The lambda holds a bare this, so it is registered with this as owner for onDestroy to remove
    // it before the object is gone.
    dropdown->onValueChanged.add([this](int index) { OnDropdownValueChanged(index); }, this);
    InitializeDropdownOptions();
}

void GraphicControl::onDestroy() {
    if (dropdown) dropdown->onValueChanged.removeOwner(this);
}

void GraphicControl::LoadGraphics(int index) {
    platform::logInfo("Loading Graphics");
    ChangeSelectedItem(index);
    // Set directly as well, so the level is applied even when the dropdown is missing or has no
    // such option.
    platform::Quality::setLevel(index);
}

void GraphicControl::ChangeSelectedItem(int index) {
    // An index without an option is dropped: with three options, 2 is selected and 3 is ignored.
    if (dropdown && index >= 0 && index < dropdown->optionCount()) dropdown->setValue(index);
}

void GraphicControl::OnDropdownValueChanged(int selectedQualityIndex) {
    platform::Quality::setLevel(selectedQualityIndex);
    platform::Prefs::setInt("GraphicIndex", selectedQualityIndex);
    if (platform::GameObject* go = platform::findByName("LoadingSys"))
        if (auto* loader = go->getComponent<dataLoader>())
            loader->GraphicIndex = selectedQualityIndex;
    ChangeSelectedItem(selectedQualityIndex);
}

void GraphicControl::InitializeDropdownOptions() {
    if (!dropdown) return;
    dropdown->clearOptions();
    dropdown->addOptions(platform::Quality::names());
    dropdown->refreshShownValue();
}

}  // namespace game
