/*
 * Runs the entry to the machine room around one latch, `triggered`. The player's entry sets it,
 * drops the door and books delayStartFinal, which sets the stage controller's canStartProcess 3 s
 * later. While the latch is set, each frame shows the hearts and lowers the music. When Life
 * reports the player dead, the frame clears the latch, so the next entry runs the sequence again.
 */
#include "game/enemies/finalDoorTrigger.h"

#include <algorithm>

#include "game/audio/AudioManager.h"
#include "game/enemies/finalStageController.h"
#include "game/enemies/hazardCalls.h"
#include "game/player/Life.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace platform;

namespace game {

SL_DESCRIBE(finalDoorTrigger, SL_FIELDS(animator, triggered, backgroundAudio, backgroundAudioSource,
                                        heartUI, resetHearts, heart1, heart2, heart3,
                                        playerAudioManager) SL_OPS(delayStartFinal, delaDrum))
SL_INSTANCE(finalDoorTrigger, inst)

namespace {
constexpr int kFall = Animator::hash("fall");
}

void finalDoorTrigger::onCreate() {
    claimInstance(inst, *this);
    if (backgroundAudio) backgroundAudioSource = backgroundAudio->getComponent<AudioSource>();
    findPlayerSounds();
}

void finalDoorTrigger::findPlayerSounds() {
    if (GameObject* player = findWithTag("Player"))
        playerAudioManager = player->getComponent<AudioManager>();
}

void finalDoorTrigger::onFirstFrame() {
    triggered = false;
}

void finalDoorTrigger::onFrame() {
    const float dt = Time::deltaTime();
    if (triggered) {
        if (heartUI) heartUI->setActive(true);
        // The music fades out over a second; a volume stays within 0..1.
        if (backgroundAudioSource)
            backgroundAudioSource->volume = std::max(0.0f, backgroundAudioSource->volume - dt);
    }
    // Tested after the fade, so the frame that first sees a death still shows the hearts before
    // the latch clears. From 0.19 with a frame of 0.016 s the volume goes to 0.206 and rises no
    // further.
    if (Life::inst && Life::inst->dead) {
        resetHearts = false;
        triggered = false;
        // While the player lies dead the music comes back to at least 0.2.
        if (backgroundAudioSource && backgroundAudioSource->volume < 0.2f)
            backgroundAudioSource->volume += dt;
    }
}

// on trigger enter.
void finalDoorTrigger::onTriggerEnter(Collider& other) {
    // The latch keeps the player's second collider, or a walk back through the door, from sounding
    // the horn and booking the start twice.
    if (!hazards::isPlayer(other) || triggered) return;
    animator->setBool(kFall, true);
    triggered = true;
    // A door made before the player finds the player's sounds now.
    if (!playerAudioManager) findPlayerSounds();
    if (playerAudioManager) {
        playerAudioManager->Play("horn");
        playerAudioManager->Play("synth");
    }
    callLater("delayStartFinal", 3.0f);
}

void finalDoorTrigger::delayStartFinal() {
    if (finalStageController::inst) finalStageController::inst->canStartProcess = true;
}

void finalDoorTrigger::delaDrum() {
    if (playerAudioManager) playerAudioManager->Play("synth");
}

}  // namespace game
