/*
 * Each physics step sets the isKinematic of the box seen by pushdetector to the opposite of Life's
 * interactingWithObj.
 */
#include "game/player/kinematicControl.h"

#include "game/player/Life.h"
#include "game/player/pushdetector.h"

using namespace platform;

namespace game {

SL_DESCRIBE(kinematicControl, SL_FIELDS(cachedRb, lastBox))

void kinematicControl::onPhysicsStep() {
    const pushdetector* detector = pushdetector::inst.get();
    GameObject* seen = detector ? detector->boxhit.gameObject() : nullptr;
    if (!seen) {
        lastBox.reset();
        cachedRb.reset();
        return;
    }
    if (lastBox.get() != seen) {
        lastBox = seen;
        // Looked up only when the seen object changes; anything not tagged box caches null, so its
        // body is not written.
        cachedRb = seen->compareTag("box") ? seen->getComponent<RigidBody>() : nullptr;
    }
    const Life* life = Life::inst.get();
    if (cachedRb && life) cachedRb->isKinematic = !life->interactingWithObj;
}

}  // namespace game
