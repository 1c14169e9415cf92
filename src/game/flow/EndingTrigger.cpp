/*
 * Starts the closing sequence in a single pass once the player enters while riding the raft. A
 * null raft link counts as not riding, so without a raft the ending does not start.
 */
#include "game/flow/EndingTrigger.h"

#include "game/audio/AudioManager.h"
#include "game/audio/attachSound.h"
#include "game/flow/menuLinks.h"
#include "game/player/Life.h"
#include "platform/Audio.h"

using namespace platform;

namespace game {

SL_DESCRIBE(EndingTrigger, SL_FIELDS(anim, finalSound, backgroundSound, UIanim))

namespace {
const int kMoveRaft = Animator::hash("moveRaft");
const int kEndFadeIn = Animator::hash("EndFadeIn");
}  // namespace

void EndingTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // On foot the ending waits: only the raft brings the player here for good.
    if (!menuLinks::raft || !menuLinks::raft->playerIsInRaft()) return;

    // From here on each reference is tested on its own, so an unset one skips its own effect and
    // the rest of the ending still plays.
    if (Life::inst && Life::inst->playerInput) Life::inst->playerInput->setEnabled(false);
    if (GameObject* tagged = findWithTag("Player"))
        if (AudioManager* sounds = tagged->getComponent<AudioManager>()) sounds->Stop("synth");
    if (anim) anim->setBool(kMoveRaft, true);
    if (backgroundSound)
        if (AudioSource* music = backgroundSound->getComponent<AudioSource>()) music->stop();
    if (finalSound)
        if (attachSound* sound = finalSound->getComponent<attachSound>()) sound->playSound();
    if (UIanim) UIanim->setBool(kEndFadeIn, true);
}

}  // namespace game
