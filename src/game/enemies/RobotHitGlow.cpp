#include "game/enemies/RobotHitGlow.h"

namespace game {

SL_DESCRIBE(RobotHitGlow, SL_FIELDS(glowMat, orig_mat) SL_OPS(Glow))

// The glow and its timed restore are built with the robots.
void RobotHitGlow::Glow() {}

}  // namespace game
