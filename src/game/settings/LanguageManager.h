// The language choice: a dropdown of "English" and "Myanmar", stored as "SelectedLanguage",
// switching the localization to "en" or "my-MM". One manager lives for the whole run; the
// main menu's settings and the game's pause screen each bring a dropdown, and a manager that
// arrives with a later scene hands its dropdown to the live one before it goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Localization.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

namespace game {

class LanguageManager : public platform::Behaviour {
    SL_TYPE(LanguageManager)
  public:
    static platform::Ref<LanguageManager> instance;

    platform::Ref<platform::Dropdown> languageDropdown;
    // Display name -> the engine's language value, in the dropdown's order. Myanmar has no
    // value of its own: it is the catch-all.
    std::vector<std::pair<std::string, platform::SystemLanguage>> languageMap = {
        {"English", platform::SystemLanguage::English},
        {"Myanmar", platform::SystemLanguage::Unknown}};

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroy() override;

    // The dropdown's value-changed handler.
    void OnLanguageChanged(int index);

    // "my-MM" for the catch-all, "en" for every other value.
    static const char* localeCodeFor(platform::SystemLanguage language);

  private:
    void setUpDropdown();
    void applyLanguage(platform::SystemLanguage language);
    int indexOf(const std::string& name) const;

    // A dropdown handed over by a manager of a later scene, taken on the next frame, once the
    // dropdown's own scene has finished creating it.
    platform::Ref<platform::Dropdown> pendingDropdown_;
    int shownIndex_ = 0;
};

}  // namespace game
