/*
 * Describes the render types' fields and decides whether a mesh counts as seen: isVisible() runs
 * the cheap state and layer checks first, then has the main camera test the world box from
 * bounds().
 */
#include <algorithm>

#include "platform/Render.h"

namespace platform {

SL_DESCRIBE_RECORD(Rgba, SL_FIELDS(r, g, b, a))

SL_DESCRIBE(MeshRenderer, SL_FIELDS(mesh, size, center, color, material))

void Light::describe(TypeBuilder& t) {
    t.field("range", &Light::range)
        .field("intensity", &Light::intensity)
        .field("color", &Light::color);
}
SL_REGISTER(Light)

Bounds MeshRenderer::bounds() const {
    // The eight corners of the local box, transformed; their extremes hold the mesh.
    const Transform& t = transform();
    Vec3 lo{}, hi{};
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one axis's side: i = 5 gives +x, -y, +z.
        const Vec3 local{center.x + ((i & 1) ? 0.5f : -0.5f) * size.x,
                         center.y + ((i & 2) ? 0.5f : -0.5f) * size.y,
                         center.z + ((i & 4) ? 0.5f : -0.5f) * size.z};
        const Vec3 w = t.transformPoint(local);
        // The first corner must seed both extremes; starting from zero would stretch a box
        // spanning x 4 to 6 into 0 to 6.
        if (i == 0) {
            lo = hi = w;
            continue;
        }
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool MeshRenderer::isVisible() const {
    if (!isActiveAndEnabled() || gameObject().isTemplate()) return false;
    const Camera* cam = Camera::main();
    if (!cam || !cam->cullingMask.contains(gameObject().layer())) return false;
    return cam->sees(bounds());
}

}  // namespace platform
