/*
 * Keeps Life's climbDetected in step with the trigger's enter and exit events for climableeObj
 * colliders, with a physics-step check for overlaps that end without an exit.
 */
#include "game/player/climbDetection.h"

#include "game/player/Life.h"
#include "game/player/climableeObj.h"

using namespace platform;

namespace game {

void climbDetection::describe(TypeBuilder&) {}
SL_REGISTER(climbDetection)

void climbDetection::onTriggerEnter(Collider& other) {
    if (!other.getComponent<climableeObj>() || !Life::inst) return;
    Life::inst->climbDetected = true;
    touching_ = &other;
    tracking_ = true;
}

void climbDetection::onTriggerExit(Collider& other) {
    if (!other.getComponent<climableeObj>() || !Life::inst) return;
    Life::inst->climbDetected = false;
    tracking_ = false;
}

void climbDetection::onPhysicsStep() {
    if (!tracking_) return;
    // The collider is remembered from the enter event because no later event would report that it
    // was turned off.
    if (touching_ && touching_->isActiveAndEnabled()) return;
    // The climbable object went away under the detector without an exit.
    tracking_ = false;
    if (Life::inst) Life::inst->climbDetected = false;
}

}  // namespace game
