/*
 * Supplies the hang itself for the volume classes, which decide on their own who may enter it. A
 * volume's marker is found on its first child, and its position follows positionObj each frame
 * when that is set. hangAtLedge then moves the player there and sets Life's isHanging.
 */
#include "game/player/ledge.h"

#include "game/debug/DebugManager.h"
#include "game/player/Life.h"

using namespace platform;

namespace game {

SL_DESCRIBE(ledge, SL_FIELDS(PLayerPosition, climbPosition, positionObj))

void ledge::onFrame() {
    // Without a position object the scene-set position stands.
    if (positionObj) PLayerPosition = positionObj->position();
}

ledge* ledge::of(const GameObject& volume) {
    const Transform& t = volume.transform();
    if (t.childCount() == 0) return nullptr;
    return t.child(0)->gameObject().getComponent<ledge>();
}

bool hangAtLedge(const Behaviour& volume, Transform& player, float lerpspeed, bool& warned) {
    Life* life = Life::inst.get();
    if (!life) return false;
    const ledge* marker = ledge::of(volume.gameObject());
    if (!marker) {
        if (!warned) {
            DebugManager::LogError(
                format("{0}: hang volume '{1}' has no ledge marker as its first child",
                       volume.type().name, volume.gameObject().name()));
            warned = true;
        }
        return false;
    }
    if (life->controller) life->controller->setEnabled(false);
    // The clamp keeps the player between start and marker: from z 2 to z 4, a lerpspeed of 0.5
    // gives 3, and 1 or more gives 4.
    player.setPosition(
        Vec3::lerp(player.position(), marker->PLayerPosition, math::clamp01(lerpspeed)));
    life->isHanging = true;
    return true;
}

// 359.995 becomes 0, while 359.98 is outside the tolerance and is returned unchanged.
float entryYaw(float yaw) {
    return yaw >= 360.0f - kYawWrapTolerance ? 0.0f : yaw;
}

}  // namespace game
