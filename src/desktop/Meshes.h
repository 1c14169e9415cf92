// The solid meshes the renderer draws, generated once: each fits the box -0.5..0.5 on every
// axis (a plane lies flat at y = 0) so a renderer's size scales it to its bounds.
#pragma once

#include <cstdint>
#include <vector>

namespace desktop {

struct MeshData {
    std::vector<float> vertices;  // position xyz, normal xyz
    std::vector<std::uint16_t> indices;
};

// kind: 0 box, 1 sphere, 2 capsule, 3 plane, 4 cylinder (the renderer's stored numbers).
MeshData makeMesh(int kind);
constexpr int kMeshKinds = 5;

}  // namespace desktop
