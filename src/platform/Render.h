// What the desktop front end draws: simple meshes with a colour. Headless, renderers still
// know their world bounds and whether the main camera sees them.
#pragma once

#include <cstdint>

#include "platform/Camera.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

struct Rgba {
    SL_RECORD(Rgba)
    float r = 1, g = 1, b = 1, a = 1;
};

enum class MeshKind : std::uint8_t { Box, Sphere, Capsule, Plane, Cylinder };

// The surface the desktop draws over a mesh's colour.
enum class MaterialKind : std::uint8_t { Plain, Ground, Wood, Metal, Water };

class MeshRenderer : public Behaviour {
    SL_TYPE(MeshRenderer)
  public:
    // Stored as its number: 0 box, 1 sphere, 2 capsule, 3 plane, 4 cylinder.
    MeshKind mesh = MeshKind::Box;
    // The mesh's local bounding box (a sphere of diameter 1 has size (1, 1, 1), a plane has
    // no height), moved, turned and scaled by the transform.
    Vec3 size{1, 1, 1};
    Vec3 center{};
    Rgba color;
    // Stored as its number: 0 plain (the colour alone), 1 ground (earth and grass), 2 wood
    // (planks), 3 metal (brushed, with rivets), 4 water (moving ripples, see-through).
    MaterialKind material = MaterialKind::Plain;

    // A world-space box holding the whole transformed mesh.
    Bounds bounds() const;
    // Enabled, on an active object, on a layer the main camera draws, and inside its view.
    bool isVisible() const;
};

// A point light: scene data the game can change at run time (a watching eye that flares).
// Headless it is state only; the desktop does not light by it yet.
class Light : public Behaviour {
    SL_TYPE(Light)
  public:
    float range = 10;  // metres
    float intensity = 1;
    Rgba color;
};

}  // namespace platform
