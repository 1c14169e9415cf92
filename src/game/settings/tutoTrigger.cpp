/*
 * Turns the player's entry and exit into showing and hiding a hint on the shared popup; without a
 * popup, both do nothing.
 */
#include "game/settings/tutoTrigger.h"

#include "game/settings/tutoPopup.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(tutoTrigger, SL_FIELDS(tutoLocalizationKey, tutoSprite, fallbackText))

void tutoTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || !tutoPopup::inst) return;
    // With an empty key the popup shows fallbackText as plain text.
    tutoPopup::inst->ShowLocalizedText(tutoLocalizationKey, fallbackText, 0);
    if (tutoPopup::inst->img) tutoPopup::inst->img->sprite = tutoSprite;
}

void tutoTrigger::onTriggerExit(Collider& other) {
    if (!other.gameObject().compareTag("Player") || !tutoPopup::inst) return;
    tutoPopup::inst->hideText(0);
}

}  // namespace game
