/*
 * Reads the crate's yaw on an animation event and turns the crate when the yaw is above 173 or
 * below 3.
 */
#include "game/player/pushPullRotate.h"

#include "game/debug/DebugManager.h"

using namespace platform;

namespace game {

SL_DESCRIBE(pushPullRotate, SL_OPS(pullDefiner))

void pushPullRotate::pullDefiner() {
    Transform& tr = transform();
    Vec3 e = tr.eulerAngles();
    if (e.y > 173.0f) {
        DebugManager::Log("pull RIght");
        tr.rotate({e.x, 176.0f, e.z});
    }
    // The angles are read again because the first branch may just have turned the crate.
    e = tr.eulerAngles();
    if (e.y < 3.0f) {
        DebugManager::Log("pull left");
        tr.rotate({e.x, -25.0f, e.z});
    }
}

}  // namespace game
