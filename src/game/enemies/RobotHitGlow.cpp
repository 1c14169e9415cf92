#include "game/enemies/RobotHitGlow.h"

namespace game {

SL_DESCRIBE(RobotHitGlow, SL_FIELDS(glowMat, orig_mat) SL_OPS(Glow))

void RobotHitGlow::capture() {
    if (auto* r = getComponent<platform::MeshRenderer>()) orig_mat = r->color;
    captured_ = true;
}

void RobotHitGlow::onFirstFrame() {
    if (!captured_) capture();
}

// Each hit restores the own colour 0.1 s after it, so overlapping hits always end on it.
void RobotHitGlow::Glow() {
    auto* r = getComponent<platform::MeshRenderer>();
    // A hit reported in the step the robot was hidden in: no glow, as nothing could put its
    // own colour back.
    if (!r || !gameObject().activeInHierarchy()) return;
    if (!captured_) capture();
    r->color = glowMat;
    startRoutine(resetMat());
}

platform::Routine RobotHitGlow::resetMat() {
    co_await platform::seconds(kGlowTime);
    if (auto* r = getComponent<platform::MeshRenderer>()) r->color = orig_mat;
}

}  // namespace game
