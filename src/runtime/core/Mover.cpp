#include "runtime/core/Mover.h"

#include "platform/Engine.h"

namespace runtime {

void Mover::describe(platform::TypeBuilder& t) {
    t.field("velocity", &Mover::velocity)
        .field("angularVelocity", &Mover::angularVelocity)
        .field("moving", &Mover::moving)
        .op("stop", &Mover::stop)
        .op("go", &Mover::go)
        .op("reverse", &Mover::reverse);
}
SL_REGISTER(Mover)

void Mover::onFrame() {
    if (!moving) return;
    float dt = platform::Time::deltaTime();
    transform().translate(velocity * dt);
    if (angularVelocity.sqrMagnitude() > 0) transform().rotate(angularVelocity * dt);
}

}  // namespace runtime
