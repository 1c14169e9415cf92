/*
 * Renders the world with OpenGL, from shader and mesh setup to the finished frame. init must
 * succeed with a current GL context before draw is called, and shutdown needs that context too.
 * draw picks an offscreen target or the window by quality level; drawScene then finds the camera,
 * settles sky and fog, and collects the visible pieces once into items_. The shadow pass and the
 * mesh passes both read that list, followed by particles and trigger volumes. Matrices are
 * column-major and the camera looks along its own +z, so the matrix helpers and the shaders depend
 * on each other's layout.
 */
#include "desktop/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "desktop/GlApi.h"
#include "desktop/Meshes.h"
#include "platform/Camera.h"
#include "platform/Fog.h"
#include "platform/Object.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Sky.h"
#include "runtime/core/World.h"
#include "runtime/render/Quality.h"

namespace desktop {

using platform::Quat;
using platform::Vec3;

// ---------------------------------------------------------------------------------------
// Matrices

namespace {
// Expects a unit quaternion and writes the images of the x, y and z axes one after another. A
// quarter turn about y, (0, 0.7071, 0, 0.7071), gives 0, 0, -1 as the first three values: x turns
// to -z.
void rotationColumns(Quat q, float m[9]) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z), m[1] = 2 * (x * y + z * w), m[2] = 2 * (x * z - y * w);
    m[3] = 2 * (x * y - z * w), m[4] = 1 - 2 * (x * x + z * z), m[5] = 2 * (y * z + x * w);
    m[6] = 2 * (x * z + y * w), m[7] = 2 * (y * z - x * w), m[8] = 1 - 2 * (x * x + y * y);
}
}  // namespace

// Element (row, c) lies at c * 4 + row, the order GL reads without transposing. The product
// applies b first and a second, so projection times view takes a world point through the view
// first.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[static_cast<std::size_t>(k * 4 + row)] *
                     b[static_cast<std::size_t>(c * 4 + k)];
            r[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    return r;
}

// Scales, then rotates, then moves: each rotation column is stretched by its own axis's scale, and
// the position fills the last column.
Mat4 trs(Vec3 t, Quat q, Vec3 s) {
    float m[9];
    rotationColumns(q, m);
    return {m[0] * s.x, m[1] * s.x, m[2] * s.x, 0, m[3] * s.y, m[4] * s.y, m[5] * s.y, 0,
            m[6] * s.z, m[7] * s.z, m[8] * s.z, 0, t.x,        t.y,        t.z,        1};
}

Mat4 viewMatrix(Vec3 p, Quat q) {
    // Inverse of the camera's pose: transposed rotation, then the negated position.
    float m[9];
    rotationColumns(q, m);
    // The rotation's columns are laid down as rows. For a pure rotation the transpose is the
    // inverse, so no general inversion is needed.
    Mat4 v{m[0], m[3], m[6], 0, m[1], m[4], m[7], 0, m[2], m[5], m[8], 0, 0, 0, 0, 1};
    // Uses the rotation part just filled in. An unrotated camera at (0, 0, -10) gets v[14] = 10,
    // which puts the world's origin 10 units in front of it.
    v[12] = -(v[0] * p.x + v[4] * p.y + v[8] * p.z);
    v[13] = -(v[1] * p.x + v[5] * p.y + v[9] * p.z);
    v[14] = -(v[2] * p.x + v[6] * p.y + v[10] * p.z);
    return v;
}

Mat4 perspective(float fovY, float aspect, float n, float f) {
    // fovY is the full vertical angle in degrees; pi / 360 halves it and turns it into radians. 90
    // degrees gives tan 45 = 1 and so t = 1.
    const float t = 1.0f / std::tan(fovY * 3.14159265f / 360.0f);
    // Written as a negation so that NaN is caught along with zero and negative values. The next
    // line likewise keeps f - n from being zero.
    if (!(aspect > 0)) aspect = 1;
    if (!(f > n)) f = n + 1;
    Mat4 p{};
    p[0] = t / aspect;
    p[5] = t;
    // Together with p[14] this maps depth n to -1 and f to 1 after the division by w. For n = 1
    // and f = 3 the terms are 2 and -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives (6 - 3) / 3
    // = 1.
    p[10] = (f + n) / (f - n);
    p[11] = 1;  // w = distance in front of the camera
    p[14] = -2 * f * n / (f - n);
    return p;
}

// Gives pixels counted from the lower left corner with y upwards: the range -1..1 is mapped to
// 0..width and 0..height. Results outside that range are not clamped.
platform::Vec2 project(const Mat4& vp, Vec3 w, int width, int height) {
    const float x = vp[0] * w.x + vp[4] * w.y + vp[8] * w.z + vp[12];
    const float y = vp[1] * w.x + vp[5] * w.y + vp[9] * w.z + vp[13];
    const float cw = vp[3] * w.x + vp[7] * w.y + vp[11] * w.z + vp[15];
    // A point in the camera's own plane has no projection and yields (-1, -1). A point behind the
    // camera has a negative cw and still gets a position, mirrored, so this value alone does not
    // tell what is in front.
    if (std::abs(cw) < 1e-6f) return {-1, -1};
    return {(x / cw * 0.5f + 0.5f) * static_cast<float>(width),
            (y / cw * 0.5f + 0.5f) * static_cast<float>(height)};
}

bool findMainView(runtime::World& world, ViewParams& out) {
    platform::GameObject* tagged = nullptr;
    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy() ||
            !go->compareTag("MainCamera"))
            continue;
        // The first tagged object is the fallback when none has an enabled camera. It then
        // supplies only the pose, and out keeps the lens values it came with.
        if (!tagged) tagged = go;
        // An enabled camera beats an earlier tagged object without one, and the search ends at the
        // first.
        if (auto* cam = go->getComponent<platform::Camera>(); cam && cam->enabled()) {
            tagged = go;
            out.fieldOfView = cam->fieldOfView;
            out.nearPlane = cam->nearClipPlane;
            out.farPlane = cam->farClipPlane;
            out.cullingMask = cam->cullingMask.bits;
            out.background = cam->backgroundColor;
            break;
        }
    }
    // Without a tagged object out is left as the caller passed it.
    if (!tagged) return false;
    out.position = tagged->transform().position();
    out.rotation = tagged->transform().rotation();
    return true;
}

// ---------------------------------------------------------------------------------------
// GL

namespace {

// GLSL bodies without their version line: init() puts "#version 330 core" before them, or
// "#version 300 es" with default precisions when SIDELANE_GLSL=es asks for the phones'
// dialect (a desktop driver with ES 3 compatibility compiles that too).
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
uniform mat4 uLightViewProj;
uniform vec3 uExtent;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    // Metres in the mesh's own frame, for patterns that follow the piece (planks, panels).
    vLocal = aPos * uExtent;
    vLocalNormal = aNormal;
    vShadow = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";
// uMaterial and uLighting carry whole numbers as floats, so they are compared against halves:
// material 2 falls between 1.5 and 2.5. Fog keeps exp(-d * d) of the lit colour, with d counted
// only from uFogStart on, so nothing nearer than that is tinted. SHADOW_TAPS comes from init and
// removes the shadow uniforms altogether when it is 0.
const char* kMeshFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uLighting;
uniform float uMaterial;
uniform float uTime;
#if SHADOW_TAPS > 0
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowOn;
#endif
out vec4 fragColor;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}

// Sunlight reaching the point: 1 in the open, 0 in a caster's shadow.
float sunlight(vec3 n) {
#if SHADOW_TAPS > 0
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Steeper to the light, more depth slack, so lit faces do not shadow themselves.
    float slope = clamp(1.0 - dot(n, uLightDir), 0.0, 1.0);
    p.z -= uShadowTexel * (1.5 + 3.0 * slope);
#if SHADOW_TAPS >= 4
    // Four filtered lookups half a texel apart: a 3x3 texel footprint, softly weighted.
    float sum = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    return sum * 0.25;
#else
    // One filtered lookup: the four nearest texels' comparisons blended.
    return texture(uShadowMap, p);
#endif
#else
    return 1.0;
#endif
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPos - vWorld);
    // Two-sided: a surface seen from behind (a plane from below) is lit on the seen side.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 albedo = uColor.rgb;
    float alpha = uColor.a;
    float shininess = 32.0, shineStrength = 0.35;
    // The face's own two axes, in metres: along the piece's length first where it has one.
    vec3 an = abs(vLocalNormal);
    vec2 face = an.y > 0.5 ? vLocal.xz : (an.x > 0.5 ? vLocal.zy : vLocal.xy);
    if (uMaterial > 0.5 && uMaterial < 1.5) {
        // Ground: earth with tufts of grass on top, layered soil on the sides.
        if (n.y > 0.5) {
            float patches = noise(vWorld.xz * 0.9);
            float grain = noise(vWorld.xz * 7.0);
            albedo *= 0.78 + 0.3 * patches + 0.16 * grain;
            // Grass only grows on earth that is green or brown to begin with.
            float grassy = clamp((uColor.g - uColor.b) * 8.0, 0.0, 1.0);
            albedo = mix(albedo, albedo * vec3(0.82, 1.12, 0.7),
                         smoothstep(0.5, 0.8, patches) * grassy);
        } else {
            float strata = noise(vec2((vWorld.x + vWorld.z) * 0.6, vWorld.y * 5.0));
            albedo *= 0.68 + 0.28 * strata;
        }
        shineStrength = 0.05;
    } else if (uMaterial < 2.5 && uMaterial > 1.5) {
        // Wood: boards 22 cm wide with dark seams, each its own shade, grain along them.
        vec2 w = face;
        float across = w.y / 0.22;
        float board = floor(across);
        float f = fract(across);
        float seam = smoothstep(0.0, 0.06, f) * smoothstep(1.0, 0.94, f);
        float grain = sin((w.x + noise(vec2(w.x * 1.5, board * 3.7)) * 0.6) * 40.0 + board);
        albedo *= (0.8 + 0.25 * hash(vec2(board, 7.0))) * (0.93 + 0.07 * grain);
        albedo *= mix(0.5, 1.0, seam);
        shineStrength = 0.08;
    } else if (uMaterial < 3.5 && uMaterial > 2.5) {
        // Metal: brushed panels a metre square, seams between them, a rivet at each corner.
        float brushed = noise(vec2(face.x * 3.0, face.y * 90.0));
        albedo *= 0.84 + 0.2 * brushed;
        vec2 cell = fract(face + 0.5);
        float edge = min(min(cell.x, 1.0 - cell.x), min(cell.y, 1.0 - cell.y));
        albedo *= mix(0.6, 1.0, smoothstep(0.0, 0.02, edge));
        vec2 rivet = fract(face * 2.0 + 0.5) - 0.5;
        float onRivet = 1.0 - smoothstep(0.05, 0.08, length(rivet));
        albedo = mix(albedo, albedo * 1.35 + 0.08, onRivet * step(edge, 0.3));
        shininess = 56.0;
        shineStrength = 0.75;
    } else if (uMaterial > 3.5) {
        // Water: ripples running over the surface, brighter where it reflects the sky.
        vec2 p = vWorld.xz;
        float t = uTime;
        vec2 slope = vec2(cos(p.x * 3.1 + t * 1.7) + 0.6 * cos((p.x + p.y) * 4.3 - t * 2.3),
                          sin(p.y * 2.7 - t * 1.3) + 0.6 * sin((p.y - p.x) * 5.1 + t * 1.9));
        if (abs(n.y) > 0.5) n = normalize(n + vec3(slope.x, 0.0, slope.y) * 0.12);
        float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
        albedo = mix(albedo, uAmbientSky * 1.2, 0.25 + 0.5 * fresnel);
        alpha *= 0.72;
        shininess = 80.0;
        shineStrength = 0.9;
    }
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 lit;
    if (uLighting < 0.5) {
        lit = albedo * 0.8;  // flat: no light direction at all
    } else if (uLighting < 1.5) {
        // Faces turned from the sun are dark anyway: only lit ones look the map up.
        float sun = diffuse > 0.0 ? sunlight(n) : 1.0;
        lit = albedo * (0.35 + 0.65 * diffuse * sun * uLightColor);
    } else {
        // Sky above, ground bounce below, and a highlight towards the light.
        float sun = diffuse > 0.0 ? sunlight(n) : 1.0;
        vec3 ambient = mix(vec3(0.22, 0.2, 0.18), uAmbientSky, n.y * 0.5 + 0.5);
        float shine = pow(max(dot(n, normalize(uLightDir + toEye)), 0.0), shininess);
        lit = albedo * (ambient + 0.7 * diffuse * sun * uLightColor) +
              uLightColor * (shineStrength * shine * step(0.0, diffuse) * sun);
    }
    float d = uFogDensity * max(length(vWorld - uCameraPos) - uFogStart, 0.0);
    float keep = exp(-d * d);
    fragColor = vec4(mix(uFogColor, lit, keep), alpha);
}
)";
// The depth of every caster as the sun sees it.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0));
}
)";
// Nothing to shade: the depth that rasterising writes is the whole result, and the shadow
// framebuffer has no colour attachment.
const char* kDepthFs = R"(
void main() {
}
)";
// The sky: one triangle over the whole screen, the view ray's height picking between the
// horizon's and the zenith's colours, with a glow around the sun.
const char* kSkyVs = R"(
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vRay;
void main() {
    vec2 ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vRay = uForward + uRight * ndc.x + uUp * ndc.y;
    gl_Position = vec4(ndc, 1.0, 1.0);  // on the far plane, behind everything
}
)";
// The power 0.6 brings the zenith's colour in quickly above the horizon: at a ray height of 0.1 it
// already has a share of about 0.25. Of the two sun terms, the power 24 spreads a wide glow and
// the power 600 leaves a small bright spot.
const char* kSkyFs = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 fragColor;
void main() {
    vec3 ray = normalize(vRay);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 c = mix(uHorizon, uZenith, pow(up, 0.6));
    // Below the horizon the haze thickens a little.
    c = mix(c, uHorizon * 0.85, clamp(-ray.y * 3.0, 0.0, 1.0));
    float toSun = max(dot(ray, uLightDir), 0.0);
    c += uLightColor * (0.25 * pow(toSun, 24.0) + 0.6 * pow(toSun, 600.0));
    fragColor = vec4(c, 1.0);
}
)";
// Corners are offset along the camera's right and up axes, so each quad faces the viewer. They run
// from -0.5 to 0.5, which makes aCentreSize.w the full width. The corner advances per vertex, the
// other two inputs per particle.
const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec4 vColor;
out vec2 vCorner;
out vec3 vWorld;
void main() {
    vec3 world = aCentreSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * aCentreSize.w;
    vWorld = world;
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";
// Cuts the quad to a disc: r is 1 at the middle of an edge and larger in the corners, which are
// dropped. Opacity falls as 1 - r * r, so halfway out 75 % of it is left.
const char* kParticleFs = R"(
in vec4 vColor;
in vec2 vCorner;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    if (r > 1.0) discard;
    float d = uFogDensity * max(length(vWorld - uCameraPos) - uFogStart, 0.0);
    vec3 c = mix(uFogColor, vColor.rgb, exp(-d * d));
    fragColor = vec4(c, vColor.a * (1.0 - r * r));
}
)";

// Returns 0 with error filled in on failure; otherwise the caller owns the shader and has to
// delete it.
unsigned compile(unsigned kind, const std::string& source, std::string& error) {
    unsigned s = gl::CreateShader(kind);
    const char* src = source.c_str();
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    int ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Filled with zeros so that it reads as an empty string should the driver write no log.
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Gives back a program the caller owns, or 0 with the reason in error. The shaders made on the way
// are released on each path.
unsigned link(const std::string& vs, const std::string& fs, std::string& error) {
    unsigned v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // The vertex shader is already compiled at this point and would leak on a plain return.
        gl::DeleteShader(v);
        return 0;
    }
    unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // GL only flags a shader that is still attached and frees it together with the program, so
    // these calls are in order before the link status is read.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    int ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// A stable pseudo-random unit value for a particle's sequence number.
float hash01(std::uint32_t x) {
    // Shifts and multiplications spread each input bit over the word, so neighbouring sequence
    // numbers give unrelated values while the same number gives the same one each time.
    x ^= x >> 16, x *= 0x7feb352du, x ^= x >> 15, x *= 0x846ca68bu, x ^= x >> 16;
    // The low 24 bits over 2^24 stay below 1 and fit a float's precision exactly; the largest
    // result is 16777215 / 16777216.
    return static_cast<float>(x & 0xffffffu) / 16777216.0f;
}

// Its length is about 1.0006, not exactly 1, so drawScene normalises it before the shaders use it
// in dot products.
constexpr Vec3 kLightDir{0.32f, 0.85f, -0.42f};  // towards the light: above, behind the viewer

// Exponential-squared fog: a density strength of 0.3 leaves about a third of a surface's
// own colour at 30 m.
constexpr float kFogScale = 0.1f;

float fogVolumeDensity() {
    // No fog volume means no added fog, and a negative strength counts as zero.
    const platform::FogVolume* fog = platform::FogVolume::strongest();
    return fog ? std::max(0.0f, fog->densityStrength) : 0.0f;
}

// The version line and default precisions of the dialect asked for, then a body's defines.
std::string shaderSource(bool es, const char* defines, const char* body) {
    // GLSL accepts the version directive only ahead of everything else, which is why the defines
    // follow it. The ES dialect has no default precision for floats in fragment shaders or for
    // shadow samplers, so it is declared here.
    std::string s = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         "precision highp sampler2DShadow;\n"
                       : "#version 330 core\n";
    s += defines;
    s += body;
    return s;
}

// How far beyond the camera's view the sun's map reaches, in metres: the lane is 10 to 15 m
// in front of the side camera, and casters out of view still throw shadows into it.
constexpr float kShadowDepth = 45.0f;
constexpr float kShadowReach = 30.0f;  // the part of the view that gets shadows, from the eye

}  // namespace

// Makes GL calls if anything is still held, so the context has to outlive the renderer unless
// shutdown was called earlier.
Renderer::~Renderer() {
    shutdown();
}

// Returns an empty string on success, else the compiler's or linker's message. An early return
// keeps the programs made so far, and shutdown releases them.
std::string Renderer::init() {
    std::string error;
    const char* dialect = std::getenv("SIDELANE_GLSL");
    const bool es = dialect && std::string_view(dialect) == "es";
    auto u = [](unsigned p, const char* n) { return gl::GetUniformLocation(p, n); };
    static constexpr const char* kTapDefines[kShadowVariants] = {
        "#define SHADOW_TAPS 0\n", "#define SHADOW_TAPS 1\n", "#define SHADOW_TAPS 4\n"};
    // The number of shadow lookups is fixed by the preprocessor, so each variant is a program of
    // its own with its own uniform locations.
    for (int v = 0; v < kShadowVariants; ++v) {
        const unsigned p = link(shaderSource(es, kTapDefines[v], kMeshVs),
                                shaderSource(es, kTapDefines[v], kMeshFs), error);
        if (!p) return error;
        meshPrograms_[v] = p;
        // Filled by position, so the order here has to follow the struct's members. Variant 0
        // lacks the shadow uniforms; their locations come back as -1, which glUniform calls
        // ignore.
        mu_[v] = {
            u(p, "uModel"),       u(p, "uViewProj"),      u(p, "uNormal"),   u(p, "uColor"),
            u(p, "uLightDir"),    u(p, "uCameraPos"),     u(p, "uFogColor"), u(p, "uFogDensity"),
            u(p, "uLighting"),    u(p, "uLightViewProj"), u(p, "uExtent"),   u(p, "uLightColor"),
            u(p, "uAmbientSky"),  u(p, "uMaterial"),      u(p, "uTime"),     u(p, "uShadowMap"),
            u(p, "uShadowTexel"), u(p, "uShadowOn"),      u(p, "uFogStart")};
    }
    particleProgram_ =
        link(shaderSource(es, "", kParticleVs), shaderSource(es, "", kParticleFs), error);
    if (!particleProgram_) return error;
    depthProgram_ = link(shaderSource(es, "", kDepthVs), shaderSource(es, "", kDepthFs), error);
    if (!depthProgram_) return error;
    skyProgram_ = link(shaderSource(es, "", kSkyVs), shaderSource(es, "", kSkyFs), error);
    if (!skyProgram_) return error;
    pu_ = {u(particleProgram_, "uViewProj"), u(particleProgram_, "uCamRight"),
           u(particleProgram_, "uCamUp"),    u(particleProgram_, "uCameraPos"),
           u(particleProgram_, "uFogColor"), u(particleProgram_, "uFogDensity"),
           u(particleProgram_, "uFogStart")};
    du_ = {u(depthProgram_, "uModel"), u(depthProgram_, "uLightViewProj")};
    su_ = {u(skyProgram_, "uForward"),   u(skyProgram_, "uRight"),   u(skyProgram_, "uUp"),
           u(skyProgram_, "uZenith"),    u(skyProgram_, "uHorizon"), u(skyProgram_, "uLightDir"),
           u(skyProgram_, "uLightColor")};
    // The sky's triangle is made from vertex numbers alone; core GL still wants an array
    // object bound to draw it.
    gl::GenVertexArrays(1, &skyVao_);

    for (int k = 0; k < kMeshKinds; ++k) {
        MeshData d = makeMesh(k);
        Mesh& m = meshes_[k];
        gl::GenVertexArrays(1, &m.vao);
        // The vertex array records the index buffer and the attribute pointers set while it is
        // bound, so it has to be bound before either is set up.
        gl::BindVertexArray(m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)),
                       d.vertices.data(), GL_STATIC_DRAW);
        gl::GenBuffers(1, &m.ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint16_t)),
                       d.indices.data(), GL_STATIC_DRAW);
        // Six floats per vertex, 24 bytes: the position starts at byte 0 and the normal at byte
        // 12. Locations 0 and 1 are those written in the mesh shaders.
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                                reinterpret_cast<void*>(3 * sizeof(float)));
        gl::EnableVertexAttribArray(1);
        m.indexCount = static_cast<int>(d.indices.size());
    }

    // Particles: one shared quad, instanced per particle.
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gl::GenVertexArrays(1, &particleVao_);
    gl::BindVertexArray(particleVao_);
    gl::GenBuffers(1, &particleQuad_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::GenBuffers(1, &particleInstances_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    // Counted in particles, not bytes. drawParticles enlarges the buffer when a frame needs more.
    particleCapacity_ = 1024;
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_ * sizeof(Particle)),
                   nullptr, GL_STREAM_DRAW);
    // Reads Particle as eight consecutive floats: centre and size first, colour and opacity from
    // byte 16 on. Reordering that struct would need the same change here and in appendParticles.
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Particle), nullptr);
    gl::EnableVertexAttribArray(1);
    // A divisor of 1 moves the input on once per particle instead of once per corner.
    gl::VertexAttribDivisor(1, 1);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                            reinterpret_cast<void*>(4 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribDivisor(2, 1);
    gl::BindVertexArray(0);
    particles_.reserve(particleCapacity_);

    // The box's corners (normals unused: volumes are drawn unlit) and its twelve edges.
    float corners[8 * 6] = {};
    // The three bits of i choose the sign on x, y and z. Corner 5, binary 101, is (0.5, -0.5,
    // 0.5).
    for (int i = 0; i < 8; ++i) {
        corners[i * 6 + 0] = (i & 1) ? 0.5f : -0.5f;
        corners[i * 6 + 1] = (i & 2) ? 0.5f : -0.5f;
        corners[i * 6 + 2] = (i & 4) ? 0.5f : -0.5f;
    }
    // Each pair joins two corners whose numbers differ in one bit: the first four run along x, the
    // next four along y and the last four along z.
    const std::uint16_t edges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3,
                                     4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
    gl::GenVertexArrays(1, &boxEdges_.vao);
    gl::BindVertexArray(boxEdges_.vao);
    gl::GenBuffers(1, &boxEdges_.vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, boxEdges_.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl::GenBuffers(1, &boxEdges_.ibo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, boxEdges_.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof edges, edges, GL_STATIC_DRAW);
    // Same layout as the solid meshes, so drawVolumes can draw the outline with the mesh program
    // it already has in use.
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                            reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(1);
    boxEdges_.indexCount = 24;
    gl::BindVertexArray(0);
    return {};
}

void Renderer::shutdown() {
    // Both are zero before init and after a shutdown, so a second call, such as the destructor's,
    // makes no GL calls.
    if (!meshPrograms_[0] && !particleProgram_) return;
    releaseTarget();
    releaseShadowMap();
    // Names the five meshes one by one, so a new mesh kind has to be added here as well or its
    // buffers are not released.
    for (Mesh* m : {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &meshes_[4], &boxEdges_}) {
        gl::DeleteBuffers(1, &m->vbo);
        gl::DeleteBuffers(1, &m->ibo);
        gl::DeleteVertexArrays(1, &m->vao);
        *m = {};
    }
    gl::DeleteBuffers(1, &particleQuad_);
    gl::DeleteBuffers(1, &particleInstances_);
    gl::DeleteVertexArrays(1, &particleVao_);
    if (skyVao_) gl::DeleteVertexArrays(1, &skyVao_);
    skyVao_ = 0;
    for (unsigned& p : meshPrograms_) {
        if (p) gl::DeleteProgram(p);
        // Zeroed so that the test at the top recognises a renderer that has already been shut
        // down.
        p = 0;
    }
    for (unsigned* p : {&particleProgram_, &depthProgram_, &skyProgram_}) {
        if (*p) gl::DeleteProgram(*p);
        *p = 0;
    }
}

void Renderer::draw(runtime::World& world, int width, int height) {
    // The counters and the list of volume kinds describe one frame only, so they start again here.
    drawnMeshes_ = drawnParticles_ = drawnVolumes_ = 0;
    kindCount_ = 0;
    drewShadows_ = false;
    const runtime::QualityLevel& q = runtime::currentQualityLevel();
    // Rounded to the nearest pixel and at least 1: a width of 1280 at scale 0.75 gives 960.
    const int sw = std::max(1, static_cast<int>(std::lround(width * q.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(height * q.renderScale)));
    const bool scaled = sw != width || sh != height;
    // Multisampled targets resolve only into one of the same size.
    const int samples = scaled ? 0 : q.multisamples;
    // A window of no size gives sw = 1, which counts as scaled, so the size has to be tested
    // before a target is made. The order also means useTarget allocates only when a target is
    // needed; if it fails, the scene goes straight to the window.
    const bool offscreen =
        width > 0 && height > 0 && (scaled || samples > 0) && useTarget(sw, sh, samples);
    if (offscreen) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
        // The framebuffer is passed along because the shadow pass binds its own and has to come
        // back to this one.
        drawScene(world, sw, sh, q, target_.fbo);
        // drawScene leaves the target bound for both reading and drawing; the copy needs it as the
        // source and the window as the destination.
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Low quality keeps its pixels square and hard; in between they are smoothed.
        const GLenum filter = (!scaled || q.renderScale <= 0.5f) ? GL_NEAREST : GL_LINEAR;
        // Copies colour only, resolving the samples when there are several. The window's depth is
        // not filled by this.
        gl::BlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
        // Leaves the window bound at its full size for whatever is drawn over the scene.
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, width, height);
    } else {
        drawScene(world, width, height, q, 0);
    }
}

// Keeps one target and rebuilds it only when the size or sample count changes. Leaves the window's
// framebuffer bound when it has built one.
bool Renderer::useTarget(int width, int height, int samples) {
    // Failure is remembered along with the size, so a target the driver refused is not built again
    // on each frame.
    if (target_.fbo && target_.width == width && target_.height == height &&
        target_.samples == samples)
        return target_.complete;
    releaseTarget();
    target_.width = width, target_.height = height, target_.samples = samples;
    gl::GenFramebuffers(1, &target_.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    gl::GenRenderbuffers(1, &target_.colour);
    gl::BindRenderbuffer(GL_RENDERBUFFER, target_.colour);
    // A sample count of 0 gives ordinary single-sampled storage, so scaled and multisampled
    // targets share this path. Colour and depth have to use the same count for the framebuffer to
    // be complete.
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                target_.colour);
    gl::GenRenderbuffers(1, &target_.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, target_.depth);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                       height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                target_.depth);
    // A driver that cannot make the target draws straight to the window instead.
    target_.complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return target_.complete;
}

void Renderer::releaseTarget() {
    if (target_.fbo) gl::DeleteFramebuffers(1, &target_.fbo);
    if (target_.colour) gl::DeleteRenderbuffers(1, &target_.colour);
    if (target_.depth) gl::DeleteRenderbuffers(1, &target_.depth);
    // Clears the recorded size along with the names, so the next useTarget builds a new one.
    target_ = {};
}

void Renderer::drawScene(runtime::World& world, int width, int height,
                         const runtime::QualityLevel& q, unsigned framebuffer) {
    gl::Viewport(0, 0, width, height);
    ViewParams view;
    const bool haveCamera = findMainView(world, view);
    Air air;
    // Starts with the camera's background for zenith, horizon and fog alike, so without a sky zone
    // the fog fades into the clear colour.
    air.look.zenith = air.look.horizon =
        air.look.fog = {view.background.x, view.background.y, view.background.z, 1};
    // The default sun is in place before the look is handed to lookAt below.
    air.look.lightDirection = kLightDir.normalized();
    if (haveCamera && platform::SkyZone::lookAt(view.position, air.look)) {
        air.sky = true;
        const platform::Colour& z = air.look.zenith;
        // Shade facing up takes some of the sky's own colour.
        air.ambientSky = Vec3{0.42f, 0.46f, 0.55f} * 0.7f + Vec3{z.r, z.g, z.b} * 0.3f;
    }
    // The look's own fog and the strongest fog volume add up: 0.1 and 0.2 make 0.3, scaled to 0.03
    // per metre.
    if (q.fog) air.fogDensity = (air.look.fogDensity + fogVolumeDensity()) * kFogScale;
    const platform::Colour& h = air.look.horizon;
    gl::ClearColor(h.r, h.g, h.b, 1);
    // Comes before the camera test, so a world without a camera shows the plain background and not
    // leftovers of the previous frame.
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!haveCamera || width <= 0 || height <= 0) return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Takes world points to clip space: the view is applied first, then the projection.
    const Mat4 viewProj =
        multiply(perspective(view.fieldOfView, aspect, view.nearPlane, view.farPlane),
                 viewMatrix(view.position, view.rotation));
    // The figures' poses of this frame, for every pass that draws them.
    if (drawFigures) figures_.collect(world, world.clock().time);
    // Has to follow the figures' collect, since it asks which objects they replace, and to precede
    // the next line, since it sets fogStart_.
    collectMeshes(world, view);
    air.fogStart = fogStart_;
    // No more shadow texels than the picture has pixels across: a small window gets a
    // smaller map.
    int mapSize = 256;
    while (mapSize < std::max(width, height) && mapSize < q.shadowMapSize) mapSize *= 2;
    // Covers a level whose size is below 256 or not a power of two. For a picture 800 wide and a
    // level of 2048 the doubling stops at 1024, and this line leaves it so.
    mapSize = std::min(mapSize, q.shadowMapSize);
    Mat4 lightViewProj{};
    // Evaluated left to right, so flat lighting or a size of 0 skips the pass entirely. On success
    // lightViewProj is filled in; otherwise it stays all zeros and variant 0 does not sample a
    // map.
    const bool shadows = q.lighting != runtime::Lighting::Flat && q.shadowMapSize > 0 &&
                         drawShadowMap(view, aspect, air, mapSize, framebuffer, lightViewProj);
    // The shadow pass leaves the viewport at the map's size.
    if (shadows) gl::Viewport(0, 0, width, height);
    // Set on each frame because the shadow pass, which sets the same state, may have been skipped.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    // Planes and open meshes are seen from both sides; the shader lights the back face.
    gl::Disable(GL_CULL_FACE);
    drawMeshes(world.clock().time, view, aspect, viewProj, air, q, shadows, lightViewProj);
    const Vec3 fogColour{air.look.fog.r, air.look.fog.g, air.look.fog.b};
    // Particles come after the meshes because they test against the depth those left but write
    // none themselves.
    drawParticles(world, view, viewProj, fogColour, air.fogDensity, q.particleDensity);
    if (showVolumes) drawVolumes(world, viewProj);
    gl::BindVertexArray(0);
    gl::UseProgram(0);
}

namespace {

bool inSubtree(const platform::GameObject& go, const platform::GameObject* root) {
    // Climbs from the object itself, so the root counts as part of its own subtree. A null root
    // matches nothing.
    for (const platform::Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

// Whether the segment a..b (in the box's own space) passes through the box -0.5..0.5.
bool segmentHitsUnitBox(Vec3 a, Vec3 b) {
    // t0..t1 is the stretch of the segment that lies between the box's faces on the axes handled
    // so far. Going from z = -2 to 2 along the axis gives 1.5 / 4 = 0.375 to 2.5 / 4 = 0.625.
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i];
        // Parallel to these two faces: dividing by d would blow up, so the segment is either
        // outside for its whole length or not limited by this axis.
        if (std::abs(d) < 1e-7f) {
            if (from[i] < -0.5f || from[i] > 0.5f) return false;
            continue;
        }
        float ta = (-0.5f - from[i]) / d, tb = (0.5f - from[i]) / d;
        // When the segment runs towards negative values it meets the far face first.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // The stretches of two axes do not overlap, so the segment passes the box by.
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

// Picks the first active object tagged as the player, three test points on its body from low to
// high, and a squash matrix when it is crouching. Without a player out.player stays null, which
// the callers test.
void Renderer::findPlayer(runtime::World& world, PlayerView& out) const {
    for (platform::GameObject* go : world.objects())
        if (!go->isTemplate() && go->alive() && go->activeInHierarchy() &&
            go->compareTag("Player")) {
            out.player = go;
            break;
        }
    if (!out.player) return;
    const platform::Transform& t = out.player->transform();
    const auto* mover = out.player->getComponent<platform::CharacterMover>();
    if (!mover) {
        // Without a mover there is no body height to go by, so all three points fall on the
        // object's position.
        out.points[0] = out.points[1] = out.points[2] = t.position();
        return;
    }
    // Height of the feet in the player's own space. With a centre at y = 1 and a height of 2 it is
    // 0, and the three points lie at 0.3, 1 and 1.8.
    const float bottom = mover->center.y - mover->height * 0.5f;
    out.points[0] =
        t.transformPoint({mover->center.x, bottom + 0.15f * mover->height, mover->center.z});
    out.points[1] = t.transformPoint(mover->center);
    out.points[2] =
        t.transformPoint({mover->center.x, bottom + 0.9f * mover->height, mover->center.z});
    // The body is the first capsule drawn in the player's units; while the mover is lower
    // than it (crouching), everything of the player is drawn squashed towards the feet.
    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !inSubtree(*go, out.player)) continue;
        // The renderer's height is compared directly with the mover's, which only holds when no
        // scale of its own lies between the two.
        if (go != out.player && !(go->transform().localScale() == Vec3{1, 1, 1})) continue;
        auto* r = go->getComponent<platform::MeshRenderer>();
        if (!r || static_cast<int>(r->mesh) != 2 || !(r->size.y > 0)) continue;
        // A mover 1.2 high with a capsule 2 high gives k = 0.6. The lower bound keeps the body
        // from being flattened to nothing.
        const float k = std::clamp(mover->height / r->size.y, 0.05f, 1.0f);
        // Standing upright: squashed stays false and the drawing needs no extra matrix.
        if (k > 0.999f) return;
        const Vec3 u = t.up();
        // The point at the feet that the squash leaves where it is, so the body sinks towards the
        // ground and not towards its middle.
        const Vec3 p0 = t.transformPoint({0, bottom, 0});
        // x' = x + (k - 1) u (u . (x - p0))
        const float uu[3] = {u.x, u.y, u.z};
        // The identity plus (k - 1) times the product of u with itself: lengths along u shrink to
        // k, lengths across it stay. With u = (0, 1, 0) and k = 0.6 only the y scale changes.
        Mat4 m{};
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                m[static_cast<std::size_t>(c * 4 + row)] =
                    (c == row ? 1.0f : 0.0f) + (k - 1) * uu[row] * uu[c];
        // The shift that keeps p0 fixed. With the feet at y = 3 and k = 0.6 the shift is 1.2, and
        // 3 * 0.6 + 1.2 is 3 again.
        const float along = (k - 1) * Vec3::dot(u, p0);
        m[12] = -along * u.x;
        m[13] = -along * u.y;
        m[14] = -along * u.z;
        m[15] = 1;
        out.squash = m;
        out.squashed = true;
        return;
    }
}

bool Renderer::hidesPlayer(const PlayerView& pv, Vec3 eye, Vec3 position, Quat rotation,
                           Vec3 lossyScale, const platform::MeshRenderer& r) {
    const Vec3 size = Vec3::scale(lossyScale, r.size);
    // The test divides by these sizes, so a flat piece, such as a plane with no thickness, is
    // taken as not hiding the player.
    if (std::abs(size.x) < 1e-6f || std::abs(size.y) < 1e-6f || std::abs(size.z) < 1e-6f)
        return false;
    // For a unit quaternion the conjugate is the inverse rotation.
    const Quat inv{-rotation.x, -rotation.y, -rotation.z, rotation.w};
    // Undoes appendItem's model matrix step by step: position, rotation, object scale, then the
    // renderer's centre and size. The piece becomes the box -0.5..0.5 whatever its shape, so a
    // sphere is tested as its bounding box.
    auto local = [&](Vec3 w) {
        const Vec3 p = inv * (w - position);
        const Vec3 q = Vec3{p.x / lossyScale.x, p.y / lossyScale.y, p.z / lossyScale.z} - r.center;
        return Vec3{q.x / r.size.x, q.y / r.size.y, q.z / r.size.z};
    };
    const Vec3 a = local(eye);
    // The camera inside the box (a room it films from within) is not a box in the way.
    if (std::abs(a.x) <= 0.5f && std::abs(a.y) <= 0.5f && std::abs(a.z) <= 0.5f) return false;
    // One hidden point is enough, yet the loop goes on after a hit, because a later point found
    // inside the box overrules it.
    int hidden = 0;
    for (const Vec3& p : pv.points) {
        const Vec3 b = local(p);
        // The player standing inside it (a trigger-sized floor patch) is not hidden by it.
        if (std::abs(b.x) <= 0.5f && std::abs(b.y) <= 0.5f && std::abs(b.z) <= 0.5f) return false;
        hidden += segmentHitsUnitBox(a, b);
    }
    return hidden > 0;
}

void Renderer::appendItem(const platform::GameObject& go, const platform::MeshRenderer& r,
                          const PlayerView& pv, bool faded) {
    // The reference holds only until the next item is appended, since the vector may move its
    // contents.
    DrawItem& it = items_.emplace_back();
    it.renderer = &r;
    // Out-of-range mesh and material numbers are pulled to the nearest valid one, so kind can
    // index meshes_ directly: 9 becomes 4.
    it.kind = std::clamp(static_cast<int>(r.mesh), 0, kMeshKinds - 1);
    it.material = std::clamp(static_cast<int>(r.material), 0, 4);
    const platform::Transform& t = go.transform();
    const Vec3 scale = Vec3::scale(t.lossyScale(), r.size);
    // The mesh's own centre and size are applied first, then the object's pose, so the centre
    // moves and turns with the object.
    it.model = multiply(trs(t.position(), t.rotation(), t.lossyScale()),
                        trs(r.center, platform::Quat::identity(), r.size));
    // The squash is expressed in world space, so it is multiplied on the left, after the pose.
    if (pv.squashed && inSubtree(go, pv.player)) it.model = multiply(pv.squash, it.model);
    // Normals take the rotation and the inverse of the (axis-aligned) scale.
    float rot[9];
    rotationColumns(t.rotation(), rot);
    // A flat axis would give an infinite factor, so it is replaced by 1e4. Only directions matter,
    // as the shader normalises: an upward plane with no thickness still gets a normal along its
    // own y.
    auto inv = [](float s) { return std::abs(s) < 1e-4f ? (s < 0 ? -1e4f : 1e4f) : 1.0f / s; };
    const float is[3] = {inv(scale.x), inv(scale.y), inv(scale.z)};
    // Each column belongs to one local axis and takes that axis's factor. Doubling the height
    // halves the y part of the normals, which keeps them at right angles to slanted faces.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) it.normal[col * 3 + row] = rot[col * 3 + row] * is[col];
    it.extent = {std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
    it.centre = {it.model[12], it.model[13], it.model[14]};
    // Half the box's diagonal, a sphere that holds the mesh however it is turned. Extents of 2, 1
    // and 2 have a diagonal of 3 and give 1.5. Both the shadow pass and the view test rely on it.
    it.radius = 0.5f * it.extent.magnitude();
    it.r = r.color.r, it.g = r.color.g, it.b = r.color.b;
    // Fading lowers only the drawn opacity. The caster test below reads the renderer's own colour,
    // so a wall faded in front of the player goes on casting its shadow.
    it.a = r.color.a * (faded ? kFadedAlpha : 1.0f);
    it.faded = faded;
    // Water and see-through pieces let the light through.
    it.caster = it.material != static_cast<int>(platform::MaterialKind::Water) && r.color.a >= 0.5f;
}

// Builds the same kind of item from a part whose model matrix is ready made. The renderer,
// material and faded members are not set here and keep their initial values.
void Renderer::appendPart(const FigurePart& part) {
    DrawItem& it = items_.emplace_back();
    it.kind = std::clamp(part.mesh, 0, kMeshKinds - 1);
    it.model = part.model;
    normalMatrix(part.model, it.normal);
    // The length of a column is the scale along that axis, since rotating does not change lengths.
    // It stands in for the separate scale that appendItem has at hand.
    auto column = [&](int c) {
        return Vec3{part.model[static_cast<std::size_t>(c * 4)],
                    part.model[static_cast<std::size_t>(c * 4 + 1)],
                    part.model[static_cast<std::size_t>(c * 4 + 2)]}
            .magnitude();
    };
    it.extent = {column(0), column(1), column(2)};
    it.centre = {it.model[12], it.model[13], it.model[14]};
    it.radius = 0.5f * it.extent.magnitude();
    it.r = part.r, it.g = part.g, it.b = part.b, it.a = part.a;
    it.caster = part.a >= 0.5f;
}

void Renderer::collectMeshes(runtime::World& world, const ViewParams& view) {
    // Rebuilt for each frame; the items point at live renderers and are not meant to be kept past
    // it.
    items_.clear();
    PlayerView pv;
    findPlayer(world, pv);
    // Fog starts at the player's distance from the camera, so the player and what is nearer stay
    // clear. Without a player it starts at the eye.
    fogStart_ = pv.player ? (pv.points[1] - view.position).magnitude() : 0.0f;
    // A crouching figure crouches in its pose; only the plain body is squashed.
    if (drawFigures && figures_.playerIsFigure()) pv.squashed = false;
    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        if (!platform::LayerMask(view.cullingMask).contains(go->layer())) continue;
        // The player's own pieces surround the test points and must not fade themselves.
        const bool ofPlayer = pv.player && inSubtree(*go, pv.player);
        // The figure's parts, appended at the end, take this object's place.
        if (drawFigures && figures_.drawnAsFigure(*go)) continue;
        for (platform::Component* c : go->components()) {
            auto* r = dynamic_cast<platform::MeshRenderer*>(c);
            if (!r || !r->alive() || !r->enabled()) continue;
            // Scenery between the camera and the player is drawn see-through, after the rest,
            // so the player shows behind it.
            const platform::Transform& t = go->transform();
            // The box test is the costly part, so it comes last, after the two cheap conditions.
            const bool faded =
                pv.player && !ofPlayer &&
                hidesPlayer(pv, view.position, t.position(), t.rotation(), t.lossyScale(), *r);
            appendItem(*go, *r, pv, faded);
        }
    }
    if (drawFigures)
        for (const FigurePart& part : figures_.parts()) {
            // Parts follow the layer of the object they belong to, so the culling mask hides a
            // figure just as it would the plain meshes.
            if (!platform::LayerMask(view.cullingMask).contains(part.owner->layer())) continue;
            appendPart(part);
        }
}

bool Renderer::useShadowMap(int size) {
    // As with the offscreen target, a failed map is remembered and not tried again until its size
    // changes.
    if (shadow_.fbo && shadow_.size == size) return shadow_.complete;
    releaseShadowMap();
    shadow_.size = size;
    gl::GenTextures(1, &shadow_.depth);
    gl::BindTexture(GL_TEXTURE_2D, shadow_.depth);
    // A null pointer allocates the storage without filling it; the pass clears it before drawing.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    // Filtered comparisons: each lookup is already a 2x2 blend of lit and shadowed.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a comparison instead of the stored depth, as
    // sampler2DShadow requires. With GL_LEQUAL a point no deeper than the stored caster counts as
    // lit.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::GenFramebuffers(1, &shadow_.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_.depth, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are switched off; desktop GL
    // 3.3 would otherwise call the framebuffer incomplete.
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    shadow_.complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The shadow framebuffer is still bound here after a rebuild; drawShadowMap deals with that on
    // both of its paths.
    return shadow_.complete;
}

void Renderer::releaseShadowMap() {
    if (shadow_.fbo) gl::DeleteFramebuffers(1, &shadow_.fbo);
    if (shadow_.depth) gl::DeleteTextures(1, &shadow_.depth);
    shadow_ = {};
}

// Fits a box along the sun's direction around the nearby part of the view, then draws the casters'
// depth into the map. Returns false with lightViewProj untouched when the map cannot be made. The
// viewport is left at the map's size.
bool Renderer::drawShadowMap(const ViewParams& view, float aspect, const Air& air, int size,
                             unsigned framebuffer, Mat4& lightViewProj) {
    const bool ok = useShadowMap(size);
    if (!ok) {
        // The attempt may have left the shadow framebuffer bound, and the scene must not be drawn
        // into it.
        gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return false;
    }
    // A sphere around the part of the view that gets shadows: its size does not change as
    // the camera moves or turns, so the map's texels stay the same size on the ground.
    const Vec3 forward = view.rotation * Vec3::forward();
    const float nearD = std::max(view.nearPlane, 0.01f);
    // The upper bound is raised to at least nearD + 1, since std::clamp needs its limits in order.
    // A far plane of 1000 gives 30, one of 10 gives 10.
    const float farD = std::clamp(kShadowReach, nearD + 1.0f, std::max(view.farPlane, nearD + 1));
    const float tanY = std::tan(view.fieldOfView * 3.14159265f / 360.0f);
    const float tanX = tanY * aspect;
    const float mid = 0.5f * (nearD + farD);
    // Distance from the sphere's centre to a corner of the far end; the next line does the same
    // for the near end. The larger of the two encloses the whole stretch.
    const float farCorner = std::hypot(farD - mid, farD * tanX, farD * tanY);
    const float nearCorner = std::hypot(mid - nearD, nearD * tanX, nearD * tanY);
    float radius = std::max(farCorner, nearCorner);
    // Rounded up to a whole unit, so small differences in the window's shape or field of view
    // seldom alter the texel size.
    radius = std::ceil(radius);
    Vec3 centre = view.position + forward * mid;
    // The sun's frame: z along its light, x and y across the map.
    const Vec3 zAxis = (-air.look.lightDirection).normalized();
    // With the sun almost overhead the usual up vector would be nearly parallel to zAxis and their
    // cross product close to zero, so another helper takes over.
    const Vec3 helper = std::abs(zAxis.y) > 0.95f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 xAxis = Vec3::cross(helper, zAxis).normalized();
    // Already of unit length, as zAxis and xAxis are unit vectors at right angles.
    const Vec3 yAxis = Vec3::cross(zAxis, xAxis);
    // Whole texels only, so edges do not crawl as the camera follows the player.
    const float texel = 2 * radius / static_cast<float>(size);
    // The centre is moved down to a multiple of the texel size along each map axis. With a radius
    // of 32 and a map of 2048 a texel is 0.03125 wide, so a position of 1.0 stays and 1.02 goes
    // back to 1.0.
    const float cx = std::floor(Vec3::dot(centre, xAxis) / texel) * texel;
    const float cy = std::floor(Vec3::dot(centre, yAxis) / texel) * texel;
    // Depth is not sampled in texels, so it needs no rounding.
    const float cz = Vec3::dot(centre, zAxis);
    centre = xAxis * cx + yAxis * cy + zAxis * cz;
    // The box reaches kShadowDepth further towards the sun than the sphere does, which takes in
    // casters that stand outside the view.
    const float depth0 = -radius - kShadowDepth, depth1 = radius;  // along z, from the centre
    // world -> light: rows of the axes, then x, y over the radius and z over the depth range.
    const float sx = 1 / radius, sy = 1 / radius, sz = 2 / (depth1 - depth0);
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    const float scales[3] = {sx, sy, sz};
    Mat4 m{};
    // Each row measures the distance from the centre along one sun axis and scales it, so x and y
    // reach -1 and 1 at the sphere's edge.
    for (int row = 0; row < 3; ++row) {
        const Vec3& ax = axes[row];
        const float k = scales[row];
        m[static_cast<std::size_t>(0 * 4 + row)] = ax.x * k;
        m[static_cast<std::size_t>(1 * 4 + row)] = ax.y * k;
        m[static_cast<std::size_t>(2 * 4 + row)] = ax.z * k;
        m[static_cast<std::size_t>(12 + row)] = -Vec3::dot(ax, centre) * k;
    }
    // The depth range does not lie evenly about the centre, so its middle is moved to 0. With a
    // radius of 30 it runs from -75 to 30: the scale is 2 / 105, the shift 45 / 105, and the ends
    // land on -1 and 1.
    m[14] -= (depth0 + depth1) / (depth1 - depth0);
    m[15] = 1;
    lightViewProj = m;

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
    gl::Viewport(0, 0, size, size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the sun, more so on slopes, which together with
    // the shader's own slack reduces surfaces shadowing themselves.
    gl::PolygonOffset(1.5f, 2.0f);
    gl::UseProgram(depthProgram_);
    gl::UniformMatrix4fv(du_.lightViewProj, 1, GL_FALSE, lightViewProj.data());
    for (const DrawItem& it : items_) {
        // Water and see-through pieces let the light through.
        if (!it.caster) continue;
        // Only casters the map's box holds (or that reach into it).
        const Vec3 d = it.centre - centre;
        // Compares the caster's bounding sphere with the box along the sun's axes. With a map
        // radius of 30, a caster of radius 2 is skipped once it lies more than 32 off the centre.
        if (std::abs(Vec3::dot(d, xAxis)) > radius + it.radius ||
            std::abs(Vec3::dot(d, yAxis)) > radius + it.radius ||
            Vec3::dot(d, zAxis) > depth1 + it.radius || Vec3::dot(d, zAxis) < depth0 - it.radius)
            continue;
        gl::UniformMatrix4fv(du_.model, 1, GL_FALSE, it.model.data());
        gl::BindVertexArray(meshes_[it.kind].vao);
        gl::DrawElements(GL_TRIANGLES, meshes_[it.kind].indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    // Back to the framebuffer the scene goes to, which may be the window or the offscreen target.
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    drewShadows_ = true;
    return true;
}

void Renderer::drawSky(const ViewParams& view, float aspect, const Air& air) {
    const float tanY = std::tan(view.fieldOfView * 3.14159265f / 360.0f);
    const Vec3 f = view.rotation * Vec3::forward();
    // Right and up are scaled to half the view's size at distance 1, so forward plus both at full
    // strength points into the corner of the picture. The shader's rays then match the projection.
    const Vec3 r = view.rotation * Vec3::right() * (tanY * aspect);
    const Vec3 up = view.rotation * Vec3::up() * tanY;
    // The triangle sits at the depth the buffer was cleared to, which GL_LESS would reject.
    gl::DepthFunc(GL_LEQUAL);
    // Leaves the cleared depth as it is; the state is put back at the end for the see-through
    // pieces that follow.
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(skyProgram_);
    gl::Uniform3f(su_.forward, f.x, f.y, f.z);
    gl::Uniform3f(su_.right, r.x, r.y, r.z);
    gl::Uniform3f(su_.up, up.x, up.y, up.z);
    const platform::SkyLook& k = air.look;
    gl::Uniform3f(su_.zenith, k.zenith.r, k.zenith.g, k.zenith.b);
    gl::Uniform3f(su_.horizon, k.horizon.r, k.horizon.g, k.horizon.b);
    gl::Uniform3f(su_.lightDir, k.lightDirection.x, k.lightDirection.y, k.lightDirection.z);
    gl::Uniform3f(su_.lightColor, k.light.r, k.light.g, k.light.b);
    // This vertex array has no buffers; the shader builds the three corners from gl_VertexID.
    gl::BindVertexArray(skyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_LESS);
}

void Renderer::drawMeshes(double time, const ViewParams& view, float aspect, const Mat4& viewProj,
                          const Air& air, const runtime::QualityLevel& q, bool shadows,
                          const Mat4& lightViewProj) {
    // Without a shadow map the program that has no lookup code is used, so no texture needs to be
    // bound.
    const int variant = shadows ? shadowVariant(q.shadowTaps) : 0;
    const MeshUniforms& mu = mu_[variant];
    gl::UseProgram(meshPrograms_[variant]);
    // Sent as a float that the shader compares with 0.5 and 1.5, so the order of the Lighting
    // values matters.
    gl::Uniform1f(mu.lighting, static_cast<float>(q.lighting));
    gl::UniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.data());
    const platform::SkyLook& k = air.look;
    gl::Uniform3f(mu.lightDir, k.lightDirection.x, k.lightDirection.y, k.lightDirection.z);
    gl::Uniform3f(mu.lightColor, k.light.r, k.light.g, k.light.b);
    gl::Uniform3f(mu.ambientSky, air.ambientSky.x, air.ambientSky.y, air.ambientSky.z);
    gl::Uniform3f(mu.cameraPos, view.position.x, view.position.y, view.position.z);
    gl::Uniform3f(mu.fogColor, k.fog.r, k.fog.g, k.fog.b);
    gl::Uniform1f(mu.fogDensity, air.fogDensity);
    gl::Uniform1f(mu.fogStart, air.fogStart);
    // Wrapped to a day so the ripples keep their precision in a long session.
    gl::Uniform1f(mu.time, static_cast<float>(std::fmod(time, 86400.0)));
    gl::UniformMatrix4fv(mu.lightViewProj, 1, GL_FALSE, lightViewProj.data());
    if (variant > 0) {
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, shadow_.depth);
        gl::Uniform1i(mu.shadowMap, 0);
        // One texel in the map's 0..1 coordinates; the shader uses it both for spacing its lookups
        // and for its depth slack.
        gl::Uniform1f(mu.shadowTexel, 1.0f / static_cast<float>(shadow_.size));
        gl::Uniform1f(mu.shadowOn, 1.0f);
    }
    // The view's six planes (from the rows of the view-projection), each (a, b, c, d) with
    // the inside where a x + b y + c z + d >= 0: a mesh wholly outside one is not drawn.
    float planes[6][4];
    // Even planes add a row to the w row and odd ones subtract it: i = 0 states w + x >= 0, the
    // left edge, and i = 1 states w - x >= 0, the right. Rows y and z follow in the same way.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = (i % 2) ? -1.0f : 1.0f;
        float len = 0;
        for (int c = 0; c < 4; ++c) {
            planes[i][c] = viewProj[static_cast<std::size_t>(c * 4 + 3)] +
                           sign * viewProj[static_cast<std::size_t>(c * 4 + row)];
            if (c < 3) len += planes[i][c] * planes[i][c];
        }
        // Only the normal's part counts towards the length. After the division the plane equation
        // gives a true distance, which can be compared with an item's radius.
        len = std::sqrt(len);
        if (len > 1e-8f)
            for (float& v : planes[i]) v /= len;
    }
    // A sphere just outside a corner of the view can pass all six planes. That costs one needless
    // draw, while nothing visible is lost.
    auto inView = [&](const DrawItem& it) {
        for (const auto& p : planes)
            if (p[0] * it.centre.x + p[1] * it.centre.y + p[2] * it.centre.z + p[3] < -it.radius)
                return false;
        return true;
    };
    // Mirrors GL's blend switch so that it changes only between solid and see-through pieces. It
    // assumes that blending is off on entry.
    bool blending = false;
    auto drawOne = [&](const DrawItem& it) {
        if (!inView(it)) return;
        gl::UniformMatrix4fv(mu.model, 1, GL_FALSE, it.model.data());
        gl::UniformMatrix3fv(mu.normal, 1, GL_FALSE, it.normal);
        gl::Uniform3f(mu.extent, it.extent.x, it.extent.y, it.extent.z);
        gl::Uniform1f(mu.material, static_cast<float>(it.material));
        gl::Uniform4f(mu.color, it.r, it.g, it.b, it.a);
        const bool water = it.material == static_cast<int>(platform::MaterialKind::Water);
        // Water blends even at full opacity, because its shader lowers the alpha further.
        const bool translucent = it.a < 0.999f || water;
        if (translucent != blending) {
            blending = translucent;
            if (blending) {
                gl::Enable(GL_BLEND);
                gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                gl::Disable(GL_BLEND);
            }
        }
        gl::BindVertexArray(meshes_[it.kind].vao);
        gl::DrawElements(GL_TRIANGLES, meshes_[it.kind].indexCount, GL_UNSIGNED_SHORT, nullptr);
        // Counts what passed the view test, not the items collected.
        ++drawnMeshes_;
    };
    constexpr int kWater = static_cast<int>(platform::MaterialKind::Water);
    // Solid pieces in scene order; the sky where none of them is (its depth is the far
    // plane's, so it shades only the uncovered pixels); see-through pieces over both; then
    // water over what lies in and under it; last the pieces in front of the player,
    // see-through and leaving the depth alone.
    bool anyClear = false, anyWater = false, anyFaded = false;
    for (const DrawItem& it : items_) {
        // Tested first, so a faded piece goes to the last pass even when it is water or already
        // see-through.
        if (it.faded) {
            anyFaded = true;
        } else if (it.material == kWater) {
            anyWater = true;
        } else if (it.a < 0.999f) {
            anyClear = true;
        } else {
            drawOne(it);
        }
    }
    if (air.sky) {
        drawSky(view, aspect, air);
        // drawSky switched to its own program. The mesh uniforms set above belong to their program
        // and are still in force.
        gl::UseProgram(meshPrograms_[variant]);
    }
    if (anyClear)
        for (const DrawItem& it : items_)
            if (!it.faded && it.material != kWater && it.a < 0.999f) drawOne(it);
    if (anyWater)
        for (const DrawItem& it : items_)
            if (!it.faded && it.material == kWater) drawOne(it);
    if (anyFaded) {
        // Without depth writes, a faded piece cannot block another faded piece behind it or the
        // particles drawn later.
        gl::DepthMask(GL_FALSE);
        for (const DrawItem& it : items_)
            if (it.faded) drawOne(it);
        gl::DepthMask(GL_TRUE);
    }
    // The particle and volume passes switch blending on for themselves, and the next frame's solid
    // pieces expect it off.
    if (blending) gl::Disable(GL_BLEND);
    if (variant > 0) gl::BindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::drawParticles(runtime::World& world, const ViewParams& view, const Mat4& viewProj,
                             const Vec3& fogColour, float fog, float density) {
    particles_.clear();
    // The world's clock, not real time, so particles slow down and stop with the game's time
    // scale.
    const double now = world.clock().time;
    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        if (!platform::LayerMask(view.cullingMask).contains(go->layer())) continue;
        auto* ps = go->getComponent<platform::ParticleSystem>();
        if (!ps || !ps->enabled()) continue;
        appendParticles(*ps, now, density);
    }
    // Leaves before any GL state is touched.
    if (particles_.empty()) return;
    gl::UseProgram(particleProgram_);
    gl::UniformMatrix4fv(pu_.viewProj, 1, GL_FALSE, viewProj.data());
    // The camera's axes at unit length, along which the vertex shader spreads each quad.
    const Vec3 right = view.rotation * Vec3::right(), up = view.rotation * Vec3::up();
    gl::Uniform3f(pu_.camRight, right.x, right.y, right.z);
    gl::Uniform3f(pu_.camUp, up.x, up.y, up.z);
    gl::Uniform3f(pu_.cameraPos, view.position.x, view.position.y, view.position.z);
    gl::Uniform3f(pu_.fogColor, fogColour.x, fogColour.y, fogColour.z);
    gl::Uniform1f(pu_.fogDensity, fog);
    gl::Uniform1f(pu_.fogStart, fogStart_);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    if (particles_.size() > particleCapacity_) {
        // Takes the vector's capacity rather than its size, so a slowly growing count does not
        // reallocate the buffer each frame. The buffer keeps its name, so the attribute setup in
        // particleVao_ stays valid.
        particleCapacity_ = particles_.capacity();
        gl::BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(particleCapacity_ * sizeof(Particle)), nullptr,
                       GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0,
                      static_cast<GLsizeiptr>(particles_.size() * sizeof(Particle)),
                      particles_.data());
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are hidden by solid pieces but do not cut each other out, as they are drawn
    // unsorted.
    gl::DepthMask(GL_FALSE);
    gl::BindVertexArray(particleVao_);
    gl::DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
    // Has to be restored: clearing the depth buffer obeys this mask, so the next frame would
    // otherwise start with old depths.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    drawnParticles_ = static_cast<int>(particles_.size());
}

void Renderer::appendParticles(const platform::ParticleSystem& ps, double now, float density) {
    // The model keeps how many particles live, not where: they are laid out here as the
    // emission settings describe. Particles leave at the emission rate, so the k-th youngest
    // is about k / rate seconds old; its sequence number (birth x rate) fixes its direction,
    // so each one keeps its path from frame to frame.
    const int live = std::min(ps.particleCount(), std::max(ps.maxParticles, 0));
    // Written as a negation so that a NaN rate is turned away too; the rate is a divisor below.
    if (live <= 0 || !(ps.rate > 0)) return;
    // Lower qualities draw every n-th particle of the same stream, so the ones drawn keep
    // their paths when the level changes.
    const int stride =
        std::max(1, static_cast<int>(std::lround(1.0f / std::clamp(density, 0.01f, 1.0f))));
    const platform::Transform& t = ps.transform();
    const Vec3 origin = t.position(), forward = t.forward(), right = t.right(), up = t.up();
    // A missing lifetime counts as one second, which keeps the division for the fade valid.
    const float lifetime = ps.lifetime > 0 ? ps.lifetime : 1;
    // Number of the latest particle born: 10 seconds at 20 per second gives 200.
    const double newest = std::floor(now * static_cast<double>(ps.rate));
    constexpr float kConeTan = 0.466f;  // a 25 degree cone around the object's forward
    for (int k = 0; k < live; ++k) {
        if (k % stride != 0) continue;
        // Counts back from the newest. Number 197 is k = 3 while the newest is 200 and k = 4 once
        // it is 201, so the same particle keeps the same hash input as it ages.
        const auto seq = static_cast<std::uint32_t>(static_cast<std::int64_t>(newest) - k);
        // With a rate of 20, k = 3 is 0.15 seconds old. The cap keeps the fade below from going
        // negative.
        const float age = std::min(static_cast<float>(k) / ps.rate, lifetime);
        // Odd and even inputs give the angle and the radius separate random values. The square
        // root spreads the directions evenly over the cone's disc; without it they would crowd at
        // the middle.
        const float a = hash01(seq * 2u + 1u) * 6.2831853f,
                    r = std::sqrt(hash01(seq * 2u + 2u)) * kConeTan;
        const Vec3 dir =
            (forward + right * (r * std::cos(a)) + up * (r * std::sin(a))).normalized();
        // A straight path at constant speed, worked out from the age alone, so no particle
        // positions are stored between frames.
        const Vec3 p = origin + dir * (ps.speed * age);
        const float fade = 1.0f - age / lifetime;
        // The order follows the attribute layout set up in init: centre, size, colour, opacity.
        // Opacity falls in a straight line, to half at half the lifetime.
        particles_.push_back({p.x, p.y, p.z, std::max(ps.size, 0.0f), ps.color.x, ps.color.y,
                              ps.color.z, std::clamp(ps.alpha, 0.0f, 1.0f) * fade});
    }
}

// ---------------------------------------------------------------------------------------
// Trigger volumes

namespace {

// Bright, well-separated colours that read against the scenery.
constexpr float kPalette[][3] = {
    {1.00f, 0.25f, 0.25f}, {1.00f, 0.85f, 0.10f}, {0.20f, 1.00f, 0.40f}, {0.25f, 0.85f, 1.00f},
    {1.00f, 0.35f, 0.95f}, {1.00f, 0.60f, 0.15f}, {0.65f, 0.45f, 1.00f}, {0.90f, 1.00f, 0.90f},
    {0.55f, 1.00f, 0.85f}, {1.00f, 0.70f, 0.70f},
};
// Taken from the table itself, so colours can be added without changing a count.
constexpr std::size_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];

// A hash written out here gives the same name the same starting colour on each platform and run,
// which std::hash does not promise. The unsigned char cast keeps bytes above 127 independent of
// the sign of char.
std::size_t paletteIndex(std::string_view kind) {
    std::uint32_t h = 2166136261u;
    for (char c : kind) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h % kPaletteSize;
}

}  // namespace

// Counts the volume and returns its entry in this frame's legend, adding one for a new name. The
// entry stores the address of name, so the string has to outlive the legend's use.
const VolumeKind& Renderer::kindOf(const std::string& name) {
    for (std::size_t i = 0; i < kindCount_; ++i)
        if (*volumeKinds_[i].name == name) {
            ++volumeKinds_[i].count;
            return volumeKinds_[i];
        }
    // More kinds than the legend holds: the last ones share the last entry's colour.
    if (kindCount_ == kMaxKinds) {
        // The overflowing volume is counted under that entry's name as well, so the legend's
        // numbers still add up.
        ++volumeKinds_[kMaxKinds - 1].count;
        return volumeKinds_[kMaxKinds - 1];
    }
    // The name picks the colour; a colour another kind of this frame already has passes to
    // the next free one, so two kinds in view never look the same (while colours last).
    std::size_t index = paletteIndex(name);
    // Tries each colour once, wrapping at the end. If all are taken, the index has come full
    // circle to the name's own colour, which is then shared.
    for (std::size_t tries = 0; tries < kPaletteSize; ++tries, index = (index + 1) % kPaletteSize) {
        bool taken = false;
        // Exact float comparison is fine here, as the stored values were copied from this same
        // table.
        for (std::size_t i = 0; i < kindCount_ && !taken; ++i)
            taken = volumeKinds_[i].r == kPalette[index][0] &&
                    volumeKinds_[i].g == kPalette[index][1] &&
                    volumeKinds_[i].b == kPalette[index][2];
        if (!taken) break;
    }
    VolumeKind& k = volumeKinds_[kindCount_++];
    k.name = &name;
    k.count = 1;
    k.r = kPalette[index][0], k.g = kPalette[index][1], k.b = kPalette[index][2];
    return k;
}

namespace {

// What the volume is for: the first behaviour beside the collider that is not itself part
// of the physics or the drawing (a zone's script), else the collider's own type.
const std::string& volumeKindName(const platform::GameObject& go, const platform::Collider& c) {
    // Order in the component list decides when several scripts sit beside the collider. The result
    // refers to the type's own string, not to a temporary, because kindOf keeps its address.
    for (platform::Component* other : go.components()) {
        if (!other->alive() || dynamic_cast<platform::Collider*>(other) ||
            dynamic_cast<platform::Transform*>(other) ||
            dynamic_cast<platform::MeshRenderer*>(other) ||
            dynamic_cast<platform::RigidBody*>(other))
            continue;
        return other->type().name;
    }
    return c.type().name;
}

// The collider's shape as a box in its object's space: centre and size.
bool colliderBox(const platform::Collider& c, Vec3& center, Vec3& size) {
    // Each shape is tried in turn; one that matches none returns false, and the caller then
    // neither draws nor counts it.
    if (auto* b = dynamic_cast<const platform::BoxCollider*>(&c)) {
        center = b->center, size = b->size;
    } else if (auto* s = dynamic_cast<const platform::SphereCollider*>(&c)) {
        center = s->center, size = Vec3{2, 2, 2} * s->radius;
    } else if (auto* k = dynamic_cast<const platform::CapsuleCollider*>(&c)) {
        center = k->center;
        // The height includes the round ends, so it cannot be less than the diameter: radius 0.5
        // with height 0.6 gives a box 1 long.
        const float across = 2 * k->radius, along = std::max(k->height, across);
        // Direction 0, 1 or 2 lays the long side along x, y or z.
        size = {k->direction == 0 ? along : across, k->direction == 1 ? along : across,
                k->direction == 2 ? along : across};
    } else if (auto* m = dynamic_cast<const platform::CharacterMover*>(&c)) {
        center = m->center;
        size = {2 * m->radius, std::max(m->height, 2 * m->radius), 2 * m->radius};
    } else if (auto* mc = dynamic_cast<const platform::MeshCollider*>(&c)) {
        if (mc->mesh == "triangles") {
            // Without vertices there is no box, and front() on an empty vector is undefined.
            if (mc->vertices.empty()) return false;
            // Both corners start at a real vertex, so the result is right even when the whole mesh
            // lies far from the origin.
            Vec3 lo = mc->vertices.front(), hi = lo;
            for (const Vec3& v : mc->vertices) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
            center = (lo + hi) * 0.5f, size = hi - lo;
        } else {
            center = {};
            // A plane gets no thickness, whatever its stored y size says.
            size = mc->mesh == "plane" ? Vec3{mc->size.x, 0, mc->size.z} : mc->size;
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

void Renderer::drawVolumes(runtime::World& world, const Mat4& viewProj) {
    // Variant 0 has no shadow code, so the map need not be bound. The uniforms changed here are
    // set anew by drawMeshes on each frame.
    const MeshUniforms& mu = mu_[0];
    gl::UseProgram(meshPrograms_[0]);
    gl::UniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.data());
    gl::Uniform1f(mu.lighting, 0.0f);  // flat: the kind's colour as it is
    // Zero density makes the fog factor exp(0) = 1, so distant volumes keep their legend colour.
    gl::Uniform1f(mu.fogDensity, 0.0f);
    gl::Uniform1f(mu.material, 0.0f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gl::UniformMatrix3fv(mu.normal, 1, GL_FALSE, identity);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The faces are see-through and must not hide volumes drawn after them.
    gl::DepthMask(GL_FALSE);
    // 1 / 0.8 is 1.25, which cancels the factor: a channel of 0.6 is sent as 0.75 and comes out as
    // 0.6.
    constexpr float kFlat = 1.0f / 0.8f;  // the unlit shader keeps 80 % of the colour
    for (platform::GameObject* go : world.objects()) {
        if (go->isTemplate() || !go->alive() || !go->activeInHierarchy()) continue;
        for (platform::Component* comp : go->components()) {
            auto* c = dynamic_cast<platform::Collider*>(comp);
            // Solid colliders are left out. The camera's culling mask is not consulted, so
            // triggers on hidden layers are shown as well.
            if (!c || !c->alive() || !c->enabled() || !c->isTrigger) continue;
            Vec3 center, size;
            if (!colliderBox(*c, center, size)) continue;
            // Called only once the shape is known, so the legend counts just the volumes that are
            // drawn.
            const VolumeKind& k = kindOf(volumeKindName(*go, *c));
            const platform::Transform& t = go->transform();
            // Composed as in appendItem: the collider's centre and size first, then the object's
            // pose.
            const Mat4 model = multiply(trs(t.position(), t.rotation(), t.lossyScale()),
                                        trs(center, Quat::identity(), size));
            gl::UniformMatrix4fv(mu.model, 1, GL_FALSE, model.data());
            // Faint faces where the volume is not behind something, then the outline over
            // everything, so a volume inside a wall or under the floor still shows.
            gl::Uniform4f(mu.color, k.r * kFlat, k.g * kFlat, k.b * kFlat, 0.18f);
            // Switched on for each volume, since the outline of the one before switched it off.
            gl::Enable(GL_DEPTH_TEST);
            gl::BindVertexArray(meshes_[0].vao);
            gl::DrawElements(GL_TRIANGLES, meshes_[0].indexCount, GL_UNSIGNED_SHORT, nullptr);
            gl::Uniform4f(mu.color, k.r * kFlat, k.g * kFlat, k.b * kFlat, 1.0f);
            gl::Disable(GL_DEPTH_TEST);
            gl::BindVertexArray(boxEdges_.vao);
            gl::DrawElements(GL_LINES, boxEdges_.indexCount, GL_UNSIGNED_SHORT, nullptr);
            ++drawnVolumes_;
        }
    }
    // Puts back the depth test, depth writes and blending the way the passes above leave them.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

}  // namespace desktop
