/*
 * Turns a quality index into an engine quality level and one visible effect object, and keeps the
 * index in the preferences. At start the stored index goes through ApplyGraphicsQuality; a user's
 * change enters at SetGraphicsQuality, which calls the same method and then stores and flushes.
 * SetLow, SetMedium and SetHigh share setLevel, which sets the engine level and writes the
 * preference but does not flush it.
 */
#include "game/settings/GraphicsHandler.h"

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Quality.h"

namespace game {

using platform::Prefs;

SL_INSTANCE(GraphicsHandler, Instance)

SL_DESCRIBE(GraphicsHandler,
            SL_FIELDS(lowPostProcessingEffect, mediumPostProcessingEffect, highPostProcessingEffect)
                SL_OPS(ApplyGraphicsQuality, SetGraphicsQuality, SetLow, SetMedium, SetHigh))

void GraphicsHandler::onCreate() {
    platform::claimInstance(Instance, *this);
}

void GraphicsHandler::onFirstFrame() {
    const int q = Prefs::getInt(GRAPHICS_QUALITY_KEY, kDefaultQuality);
    // Set here as well, because ApplyGraphicsQuality reaches the engine level only when the chosen
    // effect object is assigned.
    platform::Quality::setLevel(q);
    platform::logInfo(platform::format(
        "[GraphicsHandler] Start - Read from KeepStore: {0} (Key: {1})", q, GRAPHICS_QUALITY_KEY));
    ApplyGraphicsQuality(q);
}

void GraphicsHandler::onQuit() {
    // Only SetGraphicsQuality flushes at the moment of the change; a value written by setLevel
    // alone waits for this save or the one in onDestroy.
    Prefs::save();
}

void GraphicsHandler::onDestroy() {
    Prefs::save();
}

void GraphicsHandler::ApplyGraphicsQuality(int index) {
    platform::logInfo(
        platform::format("[GraphicsHandler] Applying quality: {0} (without saving)", index));
    // Switching everything off first keeps at most one effect active, so going from high to low
    // cannot leave both showing.
    for (const auto* effect :
         {&lowPostProcessingEffect, &mediumPostProcessingEffect, &highPostProcessingEffect})
        if (*effect) (*effect)->setActive(false);

    struct Choice {
        platform::Ref<platform::GameObject>* effect;
        void (GraphicsHandler::*set)();
        const char* activated;
        const char* missing;
    };
    // The rows must stay in the order of GraphicsQuality, because the index picks the row: 1 picks
    // mediumPostProcessingEffect and SetMedium, which sets and stores level 1.
    const Choice choices[] = {
        {&lowPostProcessingEffect, &GraphicsHandler::SetLow,
         "[GraphicsHandler] Low effect activated",
         "[GraphicsHandler] Low effect reference is null!"},
        {&mediumPostProcessingEffect, &GraphicsHandler::SetMedium,
         "[GraphicsHandler] Medium effect activated",
         "[GraphicsHandler] Medium effect reference is null!"},
        {&highPostProcessingEffect, &GraphicsHandler::SetHigh,
         "[GraphicsHandler] High effect activated",
         "[GraphicsHandler] High effect reference is null!"},
    };
    if (index < 0 || index > 2) return;  // no effect shown
    const Choice& c = choices[index];
    if (*c.effect) {
        (*c.effect)->setActive(true);
        (this->*c.set)();
        platform::logInfo(c.activated);
    } else {
        platform::logWarning(c.missing);
    }
}

void GraphicsHandler::setLevel(GraphicsQuality q) {
    const int index = static_cast<int>(q);
    platform::Quality::setLevel(index);
    Prefs::setInt(GRAPHICS_QUALITY_KEY, index);
}

void GraphicsHandler::SetLow() {
    setLevel(GraphicsQuality::Low);
}

void GraphicsHandler::SetMedium() {
    setLevel(GraphicsQuality::Medium);
}

void GraphicsHandler::SetHigh() {
    setLevel(GraphicsQuality::High);
}

void GraphicsHandler::SetGraphicsQuality(int index) {
    platform::logInfo(
        platform::format("[GraphicsHandler] Setting quality to: {0} (user changed)", index));
    ApplyGraphicsQuality(index);
    // Stored here too, since ApplyGraphicsQuality writes the preference only for an index from 0
    // to 2 whose effect object is assigned.
    Prefs::setInt(GRAPHICS_QUALITY_KEY, index);
    platform::logInfo(platform::format("[GraphicsHandler] Saving to KeepStore with key '{0}': {1}",
                                       GRAPHICS_QUALITY_KEY, index));
    Prefs::save();
    // The fallback of -1 matches no quality, so a key that was not stored shows up in the log
    // instead of reading as the medium default.
    platform::logInfo(platform::format("[GraphicsHandler] Verified save - read back: {0}",
                                       Prefs::getInt(GRAPHICS_QUALITY_KEY, -1)));
}

int GraphicsHandler::GetCurrentQuality() {
    return Prefs::getInt(GRAPHICS_QUALITY_KEY, kDefaultQuality);
}

}  // namespace game
