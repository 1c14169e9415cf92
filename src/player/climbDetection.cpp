/*
 * Sets Life's climbDetected when a collider carrying climableeObj enters the trigger and clears it
 * on exit.
 */
#include "player/climbDetection.h"

#include "player/Life.h"
#include "player/climableeObj.h"

using namespace platform;

namespace game {

void climbDetection::describe(TypeBuilder&) {}
SL_REGISTER(climbDetection)

void climbDetection::onTriggerEnter(Collider& other) {
    // Contacts arriving before Life::onCreate fills inst are ignored.
    if (other.getComponent<climableeObj>() && Life::inst) Life::inst->climbDetected = true;
}

void climbDetection::onTriggerExit(Collider& other) {
    if (other.getComponent<climableeObj>() && Life::inst) Life::inst->climbDetected = false;
}

}  // namespace game
