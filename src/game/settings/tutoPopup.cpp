/*
 * Shows and hides a hint, either plain text or a string-table entry. Keyed hints go through lookUp
 * and then show, which sets the text and raises the animator's fade bool. The key and fallback are
 * kept along with a flag, so the language-change handler can look the same hint up again while it
 * is on screen.
 */
#include "game/settings/tutoPopup.h"

#include "game/debug/DebugManager.h"
#include "platform/Localization.h"

using namespace platform;

namespace game {

SL_INSTANCE(tutoPopup, inst)

SL_DESCRIBE(tutoPopup, SL_FIELDS(img, referenceImg, anim, localizationTableName, tutoTextMain)
                           SL_OPS(ShowLocalizedText, showText, hideText))

namespace {
constexpr int kFade = Animator::hash("fade");
}

void tutoPopup::onCreate() {
    claimInstance(inst, *this);
    Localization::selectedLocaleChanged().add(
        [this](const Locale&) {
            if (showingKey_) show(lookUp(shownKey_, shownFallback_));
        },
        this);
}

// The handler captures this, so it must be removed before the object goes.
void tutoPopup::onDestroy() {
    Localization::selectedLocaleChanged().removeOwner(this);
}

// The result may refer to the key or fallback passed in, so it is valid only as long as they are;
// callers hand it straight to show.
const std::string& tutoPopup::lookUp(const std::string& key, const std::string& fallback) const {
    const std::string& text = Localization::getString(localizationTableName, key);
    if (!text.empty()) return text;
    const std::string& shown = fallback.empty() ? key : fallback;
    // The warning is only put together when the logging gate would let it through.
    if (DebugManager::EnableDebugLogs())
        DebugManager::LogWarning("tutoPopup: Localization key '" + key + "' not found in table '" +
                                     localizationTableName + "'. Using fallback: '" + shown + "'",
                                 this);
    return shown;
}

void tutoPopup::ShowLocalizedText(const std::string& key, const std::string& fallback, float) {
    if (key.empty()) {
        DebugManager::LogWarning("tutoPopup: Localization key is empty!", this);
        showingKey_ = false;
        show(fallback);
        return;
    }
    shownKey_ = key;
    shownFallback_ = fallback;
    showingKey_ = true;
    show(lookUp(key, fallback));
}

void tutoPopup::showText(const std::string& text, float) {
    // Plain text has no key: clearing the flag keeps a language change from replacing it with the
    // previous keyed hint.
    showingKey_ = false;
    show(text);
}

void tutoPopup::show(const std::string& text) {
    if (tutoTextMain) {
        tutoTextMain->setText(text);
        tutoTextMain->gameObject().setActive(true);
    }
    if (anim) anim->setBool(kFade, true);
}

void tutoPopup::hideText(float) {
    showingKey_ = false;
    if (anim) anim->setBool(kFade, false);
    if (tutoTextMain) tutoTextMain->gameObject().setActive(false);
}

}  // namespace game
