#include "game/audio/attachSound.h"

#include "game/debug/DebugManager.h"

namespace game {

void attachSound::describe(platform::TypeBuilder& t) {
    t.field("clip", &attachSound::clip)
        .field("source", &attachSound::source)
        .op("playSound", &attachSound::playSound)
        .op("stopSound", &attachSound::stopSound);
}
SL_REGISTER(attachSound)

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
