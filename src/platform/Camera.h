// Cameras: the one tagged "MainCamera" is what the player sees; the camera rig places it.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

class Camera : public Behaviour {
    SL_TYPE(Camera)
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    LayerMask cullingMask = LayerMask::all();
    Vec3 backgroundColor{0.19f, 0.30f, 0.47f};

    // The first enabled camera on an active object tagged "MainCamera".
    static Camera* main();
    float aspect() const;
    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world) const;
    Ray screenPointToRay(Vec2 screen) const;
    // Whether any part of the box lies inside the view frustum.
    bool sees(const Bounds& b) const;
};

}  // namespace platform
