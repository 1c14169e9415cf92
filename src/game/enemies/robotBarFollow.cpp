/*
 * Projects a world point to the screen and rescales it to the UI's reference size, disabling the
 * bar when no usable position exists.
 */
#include "game/enemies/robotBarFollow.h"

#include "platform/Camera.h"
#include "platform/Engine.h"

using namespace platform;

namespace game {

SL_DESCRIBE(robotBarFollow, SL_FIELDS(bar, target, offset))

void robotBarFollow::onLateFrame() {
    if (!bar) return;
    Camera* cam = Camera::main();
    const bool alive = target && target->gameObject().activeInHierarchy();
    if (!cam || !alive) {
        bar->setEnabled(false);
        return;
    }
    const Vec3 p = cam->worldToScreenPoint(target->position() + offset);
    const float w = static_cast<float>(Application::screenWidth());
    const float h = static_cast<float>(Application::screenHeight());
    // Depth at or below 0 means the point is not in front; the size checks protect the divisions
    // below.
    if (p.z <= 0 || w <= 0 || h <= 0) {
        bar->setEnabled(false);
        return;
    }
    // Screen pixels to the UI's reference screen, from its bottom-left corner.
    bar->anchor = {0, 0};
    // With a screen twice the reference width, p.x of 400 becomes 200.
    bar->position = {p.x * kUiReferenceSize.x / w, p.y * kUiReferenceSize.y / h};
    bar->setEnabled(true);
}

}  // namespace game
