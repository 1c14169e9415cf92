// Moves its object at a constant velocity and turn rate, in game time: moving props and
// test scenes use it.
#pragma once

#include "platform/Object.h"
#include "platform/Registry.h"

namespace runtime {

class Mover : public platform::Behaviour {
    SL_TYPE(Mover)
  public:
    platform::Vec3 velocity{};         // world units per second
    platform::Vec3 angularVelocity{};  // degrees per second about the local axes
    bool moving = true;

    void onFrame() override;
    void stop() { moving = false; }
    void go() { moving = true; }
    void reverse() { velocity = -velocity; }
    // Keeps the direction of travel (along +z when standing still).
    void setSpeed(float s);
    void setPlanarVelocity(float x, float z) { velocity = {x, velocity.y, z}; }
};

}  // namespace runtime
