/*
 * Fills the dropdown from languageMap, turns the chosen entry into a locale code and selects that
 * locale if it is available. The first manager is kept across scene loads; a later one only leaves
 * its dropdown in pendingDropdown_, and the live manager's onFrame takes it over. shownIndex_
 * carries the current choice from one dropdown to the next.
 */
#include "game/settings/LanguageManager.h"

#include "platform/Log.h"
#include "platform/Prefs.h"

using namespace platform;

namespace game {

SL_INSTANCE(LanguageManager, instance)

SL_DESCRIBE(LanguageManager, SL_FIELDS(languageDropdown) SL_OPS(OnLanguageChanged))

namespace {
constexpr const char* kPrefKey = "SelectedLanguage";
}

const char* LanguageManager::localeCodeFor(SystemLanguage language) {
    return language == SystemLanguage::Unknown ? "my-MM" : "en";
}

void LanguageManager::onCreate() {
    if (instance && instance.get() != this) {
        // The live manager takes this scene's dropdown, so the pause screen and the main
        // menu both switch the language; this one goes.
        if (languageDropdown) instance->pendingDropdown_ = languageDropdown;
        destroy(&gameObject());
        return;
    }
    instance = this;
    keepOnLoad(gameObject());
}

void LanguageManager::onDestroy() {
    // Handlers are removed by owner, so a duplicate that goes away does not unhook the live
    // manager from the dropdown it handed over.
    if (languageDropdown) languageDropdown->onValueChanged.removeOwner(this);
    // A duplicate never became the instance, so its end must not clear the reference to the live
    // manager.
    if (instance.get() == this) instance = nullptr;
}

int LanguageManager::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < languageMap.size(); ++i)
        if (languageMap[i].first == name) return static_cast<int>(i);
    return -1;
}

// Adds the entries in map order after clearing the old options, so a dropdown index is also a
// languageMap index; OnLanguageChanged relies on that.
void LanguageManager::setUpDropdown() {
    if (!languageDropdown) return;
    languageDropdown->clearOptions();
    for (const auto& entry : languageMap) languageDropdown->addOption(entry.first);
    languageDropdown->refreshShownValue();
    languageDropdown->onValueChanged.add([this](int index) { OnLanguageChanged(index); }, this);
}

void LanguageManager::onFirstFrame() {
    setUpDropdown();
    const std::string name = Prefs::getString(kPrefKey, "English");
    const int index = indexOf(name);
    if (index < 0) return;  // not one of ours: the localization keeps its startup locale
    // Recorded even when there is no dropdown yet, so that one taken over later shows the right
    // entry.
    shownIndex_ = index;
    if (languageDropdown) languageDropdown->setValue(index);
    // Applied directly too, so the stored language takes effect without a dropdown.
    applyLanguage(languageMap[index].second);
}

void LanguageManager::onFrame() {
    if (!pendingDropdown_) return;
    // Has to come before the reassignment, while the old dropdown can still be reached through
    // languageDropdown.
    if (languageDropdown) languageDropdown->onValueChanged.removeOwner(this);
    languageDropdown = pendingDropdown_;
    pendingDropdown_ = nullptr;
    setUpDropdown();
    // The new dropdown shows the language in use; showing it is not a change of language.
    languageDropdown->setValueWithoutNotify(shownIndex_);
    languageDropdown->refreshShownValue();
}

void LanguageManager::OnLanguageChanged(int index) {
    if (index < 0 || index >= static_cast<int>(languageMap.size())) return;
    const std::string name = languageMap[index].first;
    shownIndex_ = index;
    applyLanguage(languageMap[index].second);
    // The display name is stored, not the index, so reordering languageMap keeps a stored choice
    // valid. Renaming an entry does not: indexOf then returns -1 for the old name at the next
    // start.
    Prefs::setString(kPrefKey, name);
}

void LanguageManager::applyLanguage(SystemLanguage language) {
    const std::string code = localeCodeFor(language);
    for (const Locale& locale : Localization::availableLocales()) {
        // The whole code must be equal: for "my-MM" a locale listed as "my" does not count.
        if (locale.code != code) continue;
        Localization::setSelectedLocale(code);
        logInfo(std::string("Language changed to: ") + systemLanguageName(language) + " (" + code +
                ")");
        return;
    }
    // With no match the selected locale stays as it was; the codes are gathered only for the
    // warning.
    std::string codes;
    for (const Locale& locale : Localization::availableLocales()) {
        if (!codes.empty()) codes += ", ";
        codes += locale.code;
    }
    logWarning(format("Locale '{0}' for {1} not found in available locales. Available locales: ",
                      code, systemLanguageName(language)) +
               codes);
}

}  // namespace game
