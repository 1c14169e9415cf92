#include "runtime/core/Mover.h"

#include "platform/Engine.h"

namespace runtime {

void Mover::describe(platform::TypeBuilder& t) {
    t.field("velocity", &Mover::velocity)
        .field("angularVelocity", &Mover::angularVelocity)
        .field("moving", &Mover::moving)
        .op("stop", &Mover::stop)
        .op("go", &Mover::go)
        .op("reverse", &Mover::reverse)
        .op("setSpeed", &Mover::setSpeed)
        .op("setPlanarVelocity", &Mover::setPlanarVelocity);
}

void Mover::setSpeed(float s) {
    const float length = velocity.magnitude();
    velocity = length > 0 ? velocity * (s / length) : platform::Vec3{0, 0, s};
}
SL_REGISTER(Mover)

void Mover::onFrame() {
    if (!moving) return;
    float dt = platform::Time::deltaTime();
    transform().translate(velocity * dt);
    if (angularVelocity.sqrMagnitude() > 0) transform().rotate(angularVelocity * dt);
}

}  // namespace runtime
