/*
 * Starts and stops platforms through the "move" bool on their animators. platformSwitch keeps the
 * player's presence and the prompt, and the derived volumes ask operated() in their frame step and
 * set the bool when it answers true. The stopPlatform operations clear it again.
 */
#include "game/level/platforms.h"

#include "game/level/doors.h"
#include "game/level/interactCommand.h"
#include "game/level/mainIconController.h"
#include "game/player/Life.h"
#include "platform/Log.h"

using namespace platform;

namespace game {

SL_DESCRIBE(firstPl, SL_FIELDS(inputs, playerIsin, anim) SL_OPS(stopPlatform))
SL_DESCRIBE(secondPlat, SL_FIELDS(inputs, playerIsin, anim, anim2) SL_OPS(stopPlatform))
SL_DESCRIBE(thirdPl, SL_FIELDS(inputs, playerIsin, anim, platformUp) SL_OPS(stopPlatform))
SL_DESCRIBE(animationDisable, SL_FIELDS(anim) SL_OPS(stopPlatform))
void secPl::describe(TypeBuilder&) {}
SL_REGISTER(secPl)

namespace {
constexpr int kMove = Animator::hash("move");

void setMove(Animator* a, bool on) {
    if (a) a->setBool(kMove, on);
}
}  // namespace

void platformSwitch::onTriggerEnter(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = true;
    platform::logInfo("Is in player!!!");
    fadeInteractIcon(true);
}

void platformSwitch::onTriggerExit(Collider& other) {
    if (!levelparts::isPlayer(other)) return;
    playerIsin = false;
    fadeInteractIcon(false);
}

// May use up the touch flag, so call it once a frame and keep the result. Outside the volume the
// command is not read at all, which leaves the tap for other pieces.
bool platformSwitch::operated() {
    // Looked up each time: the asset's action is found by name in every frame it is tested.
    return playerIsin && interactCommand(findInteractAction(inputs));
}

void firstPl::onFrame() {
    if (operated()) setMove(anim.get(), true);
}

void firstPl::stopPlatform() {
    setMove(anim.get(), false);
}

void secondPlat::onFrame() {
    if (!operated()) return;
    // Both platforms start from the single test above; a second operated() call could find the tap
    // already spent.
    setMove(anim.get(), true);
    setMove(anim2.get(), true);
}

void secondPlat::stopPlatform() {
    setMove(anim.get(), false);
    setMove(anim2.get(), false);
}

void thirdPl::onFirstFrame() {
    platformUp = false;
}

void thirdPl::onFrame() {
    if (operated()) {
        platformUp = !platformUp;
        setMove(anim.get(), platformUp);
    }
    // Comes after the toggle so that death wins: an interact in the same frame cannot leave the
    // platform raised.
    const Life* life = Life::inst.get();
    if (life && life->dead) {
        setMove(anim.get(), false);
        platformUp = false;
    }
}

void thirdPl::stopPlatform() {
    setMove(anim.get(), false);
}

void animationDisable::stopPlatform() {
    setMove(anim.get(), false);
}

}  // namespace game
