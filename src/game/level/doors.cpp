/*
 * Turns the player's presence or interact command into animator bools and rigid-body changes. The
 * interact-operated pieces raise playerIsin and fade the prompt on entry, undo both on exit, and
 * test the command in their frame step only while the flag is up. Operations such as returnToFalse
 * and stopDoor clear "shut" again once a motion is over. The falling pieces switch a rigid body
 * between held and free instead of using an animator. An unset object reference passes through the
 * levelparts helpers as null and ends in no action or a logged error.
 */
#include "game/level/doors.h"

#include "game/audio/AudioManager.h"
#include "game/debug/DebugManager.h"
#include "game/level/interactCommand.h"
#include "game/level/mainIconController.h"
#include "game/player/Life.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_DESCRIBE(buttonFunc, SL_FIELDS(playerIsin, inputs, fenceAnimator, intWin) SL_OPS(returnToFalse))
SL_DESCRIBE(firstControlDoor, SL_FIELDS(playerIsin, inputs, door, doorOpened, doorAnimator))
SL_DESCRIBE(doorBoolChange, SL_FIELDS(anim) SL_OPS(stopDoor))
SL_DESCRIBE(doorCloseChangeBool, SL_FIELDS(wareHouse_door) SL_OPS(doorOpen, doorClose))
SL_DESCRIBE(fixedDoorSc, SL_FIELDS(atcS, door, playerEntered) SL_OPS(freezeYPos))
SL_DESCRIBE(dynamicPlane, SL_FIELDS(thePlane))
SL_DESCRIBE(FoldTrigger, SL_FIELDS(folder))
void folderSC::describe(TypeBuilder&) {}
SL_REGISTER(folderSC)

namespace {
constexpr int kShut = Animator::hash("shut");
constexpr int kOpen = Animator::hash("open");
constexpr int kFold = Animator::hash("fold");

// Without a Life instance the player counts as alive, so folded pieces then stay folded.
bool playerDead() {
    const Life* life = Life::inst.get();
    return life && life->dead;
}
}  // namespace

namespace levelparts {

bool isPlayer(const Collider& other) {
    return other.transform().compareTag("Player");
}

Animator* animatorOf(const GameObject* object) {
    return object ? object->getComponent<Animator>() : nullptr;
}

bool setKinematic(GameObject* object, bool kinematic) {
    RigidBody* rb = object ? object->getComponent<RigidBody>() : nullptr;
    if (!rb) return false;
    rb->isKinematic = kinematic;
    return true;
}

void playerSound(std::string_view sound, bool play, const Object* who) {
    GameObject* player = findWithTag("Player");
    AudioManager* sounds = player ? player->getComponent<AudioManager>() : nullptr;
    if (!sounds) {
        DebugManager::LogError(format("no sound registry on the player for \"{0}\"", sound), who);
        return;
    }
    if (play)
        sounds->Play(sound);
    else
        sounds->Stop(sound);
}

}  // namespace levelparts

// --- buttonFunc

void buttonFunc::onFirstFrame() {
    playerIsin = false;
}

void buttonFunc::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = true;
    platform::logInfo("Is in player!!!");
    fadeInteractIcon(true);
}

void buttonFunc::onTriggerExit(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = false;
    fadeInteractIcon(false);
}

void buttonFunc::onFrame() {
    // The flag is tested first because interactCommand may lower the one-shot touch flag: asked
    // the other way round, a button out of reach would swallow a tap meant for another piece.
    if (!playerIsin || !interactCommand(findInteractAction(inputs))) return;
    levelparts::playerSound("tick", true, this);
    platform::logInfo("OK par");
    if (fenceAnimator) fenceAnimator->setBool(kShut, true);
}

void buttonFunc::returnToFalse() {
    platform::logInfo("Return False");
    if (fenceAnimator) fenceAnimator->setBool(kShut, false);
}

// --- firstControlDoor

void firstControlDoor::onFirstFrame() {
    doorOpened = false;
    doorAnimator = Ref<Animator>(levelparts::animatorOf(door.get()));
    // Looked up once and kept, so a different asset put in inputs later goes unnoticed, unlike in
    // buttonFunc, which looks it up while the player is inside.
    interactAction = findInteractAction(inputs);
}

void firstControlDoor::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = true;
    fadeInteractIcon(true);
}

void firstControlDoor::onTriggerExit(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = false;
    fadeInteractIcon(false);
}

void firstControlDoor::onFrame() {
    // Without the door's animator there is nothing to work, and a tap is left for others.
    if (!playerIsin || !doorAnimator) return;
    if (!interactCommand(interactAction)) return;
    // The flag starts false and flips per command: the first press sends true, the second false.
    doorOpened = !doorOpened;
    doorAnimator->setBool(kOpen, doorOpened);
}

// --- doorBoolChange, doorCloseChangeBool

void doorBoolChange::onFirstFrame() {
    anim = Ref<Animator>(getComponent<Animator>());
}

void doorBoolChange::stopDoor() {
    // Stops the sound buttonFunc started; both go through the player's registry, so the two names
    // must stay the same.
    levelparts::playerSound("tick", false, this);
    if (anim) anim->setBool(kShut, false);
}

void doorCloseChangeBool::doorOpen() {
    // finalVoltage repeats this call in every frame after the panel is solved; setting a bool that
    // is already true changes nothing.
    if (Animator* a = levelparts::animatorOf(wareHouse_door.get())) a->setBool(kOpen, true);
}

void doorCloseChangeBool::doorClose() {}

// --- fixedDoorSc, dynamicPlane

void fixedDoorSc::onFirstFrame() {
    playerEntered = false;
}

void fixedDoorSc::onTriggerEnter(Collider& other) {
    // Only the first entry counts, so walking in again neither replays the sound nor schedules
    // another freeze.
    if (!levelparts::isPlayer(other) || playerEntered) return;
    if (atcS) atcS->playSound();
    if (!levelparts::setKinematic(door.get(), false))
        DebugManager::LogError("fixedDoorSc: the door has no rigid body", this);
    // The method is named by a string, so renaming it means changing this text as well.
    callLater("freezeYPos", 5.0f);
    playerEntered = true;
}

void fixedDoorSc::freezeYPos() {
    // A kinematic body is held in position and rotation alike, not just in height, wherever the
    // fall has brought it.
    levelparts::setKinematic(door.get(), true);
}

void dynamicPlane::onFirstFrame() {
    if (!levelparts::setKinematic(thePlane.get(), true))
        DebugManager::LogError("dynamicPlane: the plane has no rigid body", this);
}

void dynamicPlane::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    // Needs no first-entry flag: a repeated entry sets the same value.
    levelparts::setKinematic(thePlane.get(), false);
}

// --- folding pieces

void FoldTrigger::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    if (Animator* a = levelparts::animatorOf(folder.get())) a->setBool(kFold, true);
}

void folderSC::onFrame() {
    if (!playerDead()) return;
    if (Animator* a = getComponent<Animator>()) a->setBool(kFold, false);
}

}  // namespace game
