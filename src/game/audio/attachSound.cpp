/*
 * Puts the clip on a source chosen in the scene data and starts or stops it; with no source,
 * playing only logs a gated warning.
 */
#include "game/audio/attachSound.h"

#include "game/debug/DebugManager.h"

namespace game {

SL_DESCRIBE(attachSound, SL_FIELDS(clip, source) SL_OPS(playSound, stopSound))

void attachSound::playSound() {
    if (!source) {
        DebugManager::LogWarning(
            platform::format("attachSound: no audio source to play on ({0})", gameObject().name()));
        return;
    }
    source->clip = clip;
    source->play();
}

void attachSound::stopSound() {
    if (source) source->stop();
}

}  // namespace game
