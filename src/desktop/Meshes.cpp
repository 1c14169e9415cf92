#include "desktop/Meshes.h"

#include <cmath>

namespace desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    std::uint16_t vertex(float x, float y, float z, float nx, float ny, float nz) {
        m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz});
        return static_cast<std::uint16_t>(m.vertices.size() / 6 - 1);
    }
    // Counter-clockwise seen from outside (the renderer flips handedness in its projection).
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
};

void box(Builder& b) {
    // Each face: normal n, and two in-plane axes u, v with u x v = n.
    const float faces[6][9] = {
        {1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},
        {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0},
    };
    for (const auto& f : faces) {
        std::uint16_t idx[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i) {
            float su = corners[i][0] * 0.5f, sv = corners[i][1] * 0.5f;
            idx[i] =
                b.vertex(f[0] * 0.5f + f[3] * su + f[6] * sv, f[1] * 0.5f + f[4] * su + f[7] * sv,
                         f[2] * 0.5f + f[5] * su + f[8] * sv, f[0], f[1], f[2]);
        }
        b.quad(idx[0], idx[1], idx[2], idx[3]);
    }
}

// A surface of revolution about y from rings of (radius, y, normal radial part, normal y).
struct Ring {
    float r, y, nr, ny;
};
void revolve(Builder& b, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<std::uint16_t>(b.m.vertices.size() / 6);
    for (const Ring& ring : rings)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            b.vertex(ring.r * c, ring.y, ring.r * sn, ring.nr * c, ring.ny, ring.nr * sn);
        }
    const int stride = segments + 1;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            auto at = [&](std::size_t ri, int si) {
                return static_cast<std::uint16_t>(base + ri * static_cast<std::size_t>(stride) +
                                                  static_cast<std::size_t>(si));
            };
            // Rings run bottom to top, segments turn from +x towards +z.
            b.quad(at(i, s), at(i + 1, s), at(i + 1, s + 1), at(i, s + 1));
        }
}

void disc(Builder& b, float y, float ny, int segments) {
    const auto centre = b.vertex(0, y, 0, 0, ny, 0);
    const auto first = static_cast<std::uint16_t>(b.m.vertices.size() / 6);
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.vertex(0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, ny, 0);
    }
    for (int s = 0; s < segments; ++s) {
        auto p = static_cast<std::uint16_t>(first + s),
             q = static_cast<std::uint16_t>(first + s + 1);
        if (ny > 0)
            b.m.indices.insert(b.m.indices.end(), {centre, q, p});
        else
            b.m.indices.insert(b.m.indices.end(), {centre, p, q});
    }
}

// Hemisphere rings for a capsule or sphere: centre height cy, radius r, from the pole.
void hemisphere(std::vector<Ring>& rings, float cy, float r, bool top, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // Bottom: -90 -> 0 degrees; top: 0 -> 90 degrees.
        float lat = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        float c = std::cos(lat), s = std::sin(lat);
        rings.push_back({r * c, cy + r * s, c, s});
    }
}

}  // namespace

MeshData makeMesh(int kind) {
    Builder b;
    constexpr int kSegments = 24;
    switch (kind) {
        case 1: {  // sphere
            std::vector<Ring> rings;
            hemisphere(rings, 0, 0.5f, false, 8);
            rings.pop_back();
            hemisphere(rings, 0, 0.5f, true, 8);
            revolve(b, rings, kSegments);
            break;
        }
        case 2: {  // capsule: a cylinder of half the height between two half spheres
            std::vector<Ring> rings;
            hemisphere(rings, -0.25f, 0.25f, false, 6);
            hemisphere(rings, 0.25f, 0.25f, true, 6);
            // Radius 0.5 across and 0.25 along y here, so a size of (1, 2, 1) makes round caps;
            // the normal is the ellipse's, which the renderer's scale turns back into a sphere's.
            for (Ring& r : rings) r.r *= 2, r.ny *= 2;
            revolve(b, rings, kSegments);
            break;
        }
        case 3: {  // plane, facing up
            auto a = b.vertex(-0.5f, 0, -0.5f, 0, 1, 0), c = b.vertex(0.5f, 0, -0.5f, 0, 1, 0);
            auto d = b.vertex(0.5f, 0, 0.5f, 0, 1, 0), e = b.vertex(-0.5f, 0, 0.5f, 0, 1, 0);
            b.quad(a, e, d, c);
            break;
        }
        case 4: {  // cylinder
            revolve(b, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, kSegments);
            disc(b, 0.5f, 1, kSegments);
            disc(b, -0.5f, -1, kSegments);
            break;
        }
        default:
            box(b);
            break;
    }
    return std::move(b.m);
}

}  // namespace desktop
