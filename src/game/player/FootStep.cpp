/*
 * Fills an unset clip or source from the sound registry once, then plays the clip at each foot
 * fall.
 */
#include "game/player/FootStep.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_DESCRIBE(FootStep, SL_FIELDS(clips, clip2, audioSource, sound) SL_OPS(Step))

void FootStep::onFirstFrame() {
    // The two are filled separately, so a clip set directly can still play through the registry
    // entry's source.
    if (clip2.ptr && audioSource) return;
    AudioManager* registry = getComponent<AudioManager>();
    Sound* entry = registry ? registry->find(sound) : nullptr;
    // Whatever is still empty after this is reported by Step().
    if (!entry) return;
    if (!clip2.ptr) clip2 = entry->clip;
    if (!audioSource) audioSource = entry->source;
}

void FootStep::Step() {
    if (!clip2.ptr || !audioSource) {
        // Called at every foot fall: one complaint is enough.
        if (!complained_)
            DebugManager::LogError(
                format("FootStep: no footstep clip or source (registry entry \"{0}\")", sound),
                this);
        complained_ = true;
        return;
    }
    audioSource->playOneShot(clip2.ptr);
}

}  // namespace game
