/*
 * Moves and turns an object each frame, scaled by the frame's delta time.
 */
#include "runtime/core/Mover.h"

#include "platform/Engine.h"

namespace runtime {

SL_DESCRIBE(Mover, SL_FIELDS(velocity, angularVelocity, moving)
                       SL_OPS(stop, go, reverse, setSpeed, setPlanarVelocity))

void Mover::setSpeed(float s) {
    const float length = velocity.magnitude();
    // Velocity (3, 0, 4) has length 5, so setSpeed(10) gives (6, 0, 8). Speed 0 loses the
    // direction.
    velocity = length > 0 ? velocity * (s / length) : platform::Vec3{0, 0, s};
}

void Mover::onFrame() {
    if (!moving) return;
    float dt = platform::Time::deltaTime();
    transform().translate(velocity * dt);
    if (angularVelocity.sqrMagnitude() > 0) transform().rotate(angularVelocity * dt);
}

}  // namespace runtime
