/*
 * Looks for a platform edge with two rays in each physics step and turns a find into a ledge
 * climb. onPhysicsStep works out ledgePos, setPlayerPos applies it and hands over to Life, and
 * enableCont switches Life's mover back on after a delay.
 */
#include "game/player/JLedgeDect.h"

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"
#include "game/player/PushPullDetector.h"

using namespace platform;

namespace game {

namespace {
const Name kEnableCont = "enableCont";
}

SL_DESCRIBE(JLedgeDect, SL_FIELDS(rayLength, player, cast1, cast2, headPosition, hit1, hit2,
                                  groundLayer, ledgePos) SL_OPS(setPlayerPos, enableCont))

void JLedgeDect::onPhysicsStep() {
    if (!cast1 || !cast2 || !headPosition || !player) {
        if (!reportedMarkers_) {
            DebugManager::LogError(
                "JLedgeDect: cast1, cast2, headPosition and player must be set; no ledge is "
                "caught");
            reportedMarkers_ = true;
        }
        return;
    }
    const Transform& c1 = cast1->transform();
    const Transform& c2 = cast2->transform();
    Physics::raycast(c1.position(), c1.forward(), hit1, rayLength, groundLayer);
    Physics::raycast(c2.position(), c2.forward(), hit2, rayLength, groundLayer);

    Life* life = Life::inst.get();
    if (!life) return;
    // groundedPlayer follows the real ground contact with a 0.2 s delay, so an edge met right
    // after take-off can be passed over.
    if (!hit1 || hit2 || life->groundedPlayer) return;
    if (Vec3::distance(transform().position(), hit1.point) >= kReach) return;
    if (!hit1.gameObject()->compareTag("platform")) return;

    const float h = Vec3::distance(headPosition->transform().position(), c1.position());
    ledgePos = hit1.point;
    if (PushPullDetector* facing = PushPullDetector::inst.get()) {
        // An edge at z 10 gives 9.9 facing forward and 10.2 facing backward; with neither flag up,
        // z stays at the hit point.
        if (facing->facingForward)
            ledgePos.z = hit1.point.z - kForwardSetBack;
        else if (facing->facingBackward)
            ledgePos.z = hit1.point.z + kBackwardSetBack;
    } else if (!reportedFacing_) {
        // Without the facing the player is placed right at the edge.
        DebugManager::LogError(
            "JLedgeDect: no PushPullDetector on the player; the facing is unknown");
        reportedFacing_ = true;
    }
    // h is a distance and so never negative: a hit at y 4.0 with h 1.5 places the player at 2.5.
    ledgePos.y = hit1.point.y - h;
    setPlayerPos();
}

void JLedgeDect::setPlayerPos() {
    if (player) player->transform().setPosition(ledgePos);
    if (Life* life = Life::inst.get()) life->LedgeClimb();
    callLater(kEnableCont, kMoverBackAfter);
}

void JLedgeDect::enableCont() {
    // Looked up afresh, since the player may have gone during the delay.
    Life* life = Life::inst.get();
    if (life && life->controller) life->controller->setEnabled(true);
}

}  // namespace game
