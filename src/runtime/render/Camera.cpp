// Cameras headless: the view frustum from the camera's pose, field of view, clip planes and
// the screen's aspect, for visibility tests and screen/world conversions.
#include "platform/Camera.h"

#include <cmath>

#include "runtime/core/World.h"

namespace platform {

SL_DESCRIBE(Camera,
            SL_FIELDS(fieldOfView, nearClipPlane, farClipPlane, cullingMask, backgroundColor))

namespace {

bool isMain(const Camera* c) {
    return c && c->alive() && c->isActiveAndEnabled() && !c->gameObject().isTemplate() &&
           c->compareTag("MainCamera");
}

// Remembered for the rest of the frame: enemies ask every frame, and scanning every
// component each time would cost more than the test itself.
struct MainCache {
    const runtime::World* world = nullptr;
    int frame = -1;
    Ref<Camera> camera;
};
MainCache g_main;

float halfTan(float fovDegrees) {
    return std::tan(0.5f * fovDegrees * kDeg2Rad);
}

}  // namespace

Camera* Camera::main() {
    runtime::World* w = runtime::World::currentOrNull();
    if (!w) return nullptr;
    if (g_main.world == w && g_main.frame == w->clock().frameCount && isMain(g_main.camera.get()))
        return g_main.camera.get();
    auto* c = static_cast<Camera*>(findFirstComponent(
        [](Component* c) { return isA<Camera>(c) && isMain(static_cast<Camera*>(c)); }, false));
    g_main.world = w;
    g_main.frame = w->clock().frameCount;
    g_main.camera = Ref<Camera>(c);
    return c;
}

float Camera::aspect() const {
    const runtime::World* w = runtime::World::currentOrNull();
    if (!w || w->screenWidth <= 0 || w->screenHeight <= 0) return 1.0f;
    return static_cast<float>(w->screenWidth) / static_cast<float>(w->screenHeight);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    const Vec3 local = t.rotation().inverse() * (world - t.position());
    const runtime::World* w = runtime::World::currentOrNull();
    const float width = w ? static_cast<float>(w->screenWidth) : 1.0f;
    const float height = w ? static_cast<float>(w->screenHeight) : 1.0f;
    const float tv = halfTan(fieldOfView), th = tv * aspect();
    // On the camera plane itself the projection is undefined; report the screen centre.
    const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    const float nx = local.x / (z * th), ny = local.y / (z * tv);
    return {(nx + 1) * 0.5f * width, (ny + 1) * 0.5f * height, local.z};
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    const Transform& t = transform();
    const runtime::World* w = runtime::World::currentOrNull();
    const float width = w && w->screenWidth > 0 ? static_cast<float>(w->screenWidth) : 1.0f;
    const float height = w && w->screenHeight > 0 ? static_cast<float>(w->screenHeight) : 1.0f;
    const float tv = halfTan(fieldOfView), th = tv * aspect();
    const Vec3 dir{(2 * screen.x / width - 1) * th, (2 * screen.y / height - 1) * tv, 1};
    const Quat r = t.rotation();
    return {t.position() + r * (dir * nearClipPlane), (r * dir).normalized()};
}

bool Camera::sees(const Bounds& b) const {
    const Transform& t = transform();
    const Quat r = t.rotation();
    const Vec3 p = t.position();
    const float tv = halfTan(fieldOfView), th = tv * aspect();
    // Inward plane normals in camera space; the side planes pass through the camera.
    struct Plane {
        Vec3 n;
        float d;  // inside when dot(n, x - p) + d >= 0
    };
    const Plane planes[6] = {
        {Vec3{0, 0, 1}, -nearClipPlane},
        {Vec3{0, 0, -1}, farClipPlane},
        {Vec3{1, 0, th}, 0},
        {Vec3{-1, 0, th}, 0},
        {Vec3{0, 1, tv}, 0},
        {Vec3{0, -1, tv}, 0},
    };
    const Vec3 c = b.center - p;
    for (const Plane& pl : planes) {
        const Vec3 n = r * pl.n;
        // The box corner farthest along the normal decides.
        const float reach = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y +
                            std::fabs(n.z) * b.extents.z;
        if (Vec3::dot(n, c) + pl.d + reach < 0) return false;
    }
    return true;
}

}  // namespace platform
