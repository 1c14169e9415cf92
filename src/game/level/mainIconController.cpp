/*
 * Drives the hint icons through the "fade" bool on their animators. The push and climb icons are
 * set in each frame from the player's state, while the interact icon changes only on request,
 * through fadeInteractIcon and the shared instance. UILookAt and interactiveWin work on their own.
 */
#include "game/level/mainIconController.h"

#include "game/player/Life.h"
#include "game/player/climbsys.h"
#include "platform/Camera.h"

using namespace platform;

namespace game {

SL_DESCRIBE(mainIconController,
            SL_FIELDS(pushIcon, climbIcon, interIcon) SL_OPS(interconFadeIn, interconFadeOut))
SL_INSTANCE(mainIconController, inst)
void UILookAt::describe(TypeBuilder&) {}
SL_REGISTER(UILookAt)
SL_DESCRIBE(interactiveWin, SL_FIELDS(anim, interactiveImgs, displayImg))
SL_INSTANCE(interactiveWin, inst)

namespace {
constexpr int kFade = Animator::hash("fade");

void setFade(GameObject* icon, bool on) {
    if (!icon) return;
    if (Animator* a = icon->getComponent<Animator>()) a->setBool(kFade, on);
}
}  // namespace

void mainIconController::onCreate() {
    claimInstance(inst, *this);
}

void mainIconController::onFrame() {
    const Life* life = Life::inst.get();
    const climbsys* climb = climbsys::inst.get();
    // A missing Life or climbsys gives false, so the icon fades out instead of keeping its last
    // state.
    setFade(pushIcon.get(), life && life->ispullable);
    setFade(climbIcon.get(), climb && climb->ledgeDetected);
}

void mainIconController::interconFadeIn() {
    setFade(interIcon.get(), true);
}

void mainIconController::interconFadeOut() {
    setFade(interIcon.get(), false);
}

void UILookAt::onLateFrame() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    const Transform& c = cam->transform();
    Transform& t = transform();
    // The target lies ahead along the camera's own direction, not at the camera, so the icon stays
    // parallel to the view even at the edge of the screen.
    t.lookAt(t.position() + c.forward(), c.up());
}

void interactiveWin::onFirstFrame() {
    if (displayImg) displayImg->sprite = interactiveImgs;
}

void fadeInteractIcon(bool in) {
    mainIconController* icons = mainIconController::inst.get();
    if (!icons) return;
    if (in)
        icons->interconFadeIn();
    else
        icons->interconFadeOut();
}

}  // namespace game
