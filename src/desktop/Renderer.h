// Draws the world from its main camera with OpenGL 3.3 core / GLES 3, at the engine's graphics
// quality level (render scale, multisampling, lighting, shadows, fog, particle density): the
// sky of the sky zones around the camera, lit solid meshes with their materials for mesh
// renderers, shadows from the sun's shadow map, camera-facing quads for particles, and
// distance fog from the sky zones and the fog volume.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/Figures.h"
#include "platform/Math.h"
#include "platform/Sky.h"

namespace runtime {
class World;
struct QualityLevel;
}  // namespace runtime
namespace platform {
class ParticleSystem;
class MeshRenderer;
class GameObject;
}  // namespace platform

namespace desktop {

// Column-major 4x4, as GL takes it.
using Mat4 = std::array<float, 16>;

// What the renderer sees through: pose, vertical field of view, clip planes.
struct ViewParams {
    platform::Vec3 position;
    platform::Quat rotation;
    float fieldOfView = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    std::uint32_t cullingMask = 0xffffffffu;
    platform::Vec3 background{0.19f, 0.30f, 0.47f};
};

// Camera space is x right, y up, z forward (the world's own handedness), which is also
// what GL's clip space expects, so nothing is mirrored.
Mat4 viewMatrix(platform::Vec3 position, platform::Quat rotation);
Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 trs(platform::Vec3 t, platform::Quat r, platform::Vec3 s);
// Where the world point lands on a width x height screen, in pixels from the bottom-left.
platform::Vec2 project(const Mat4& viewProj, platform::Vec3 world, int width, int height);

// The main camera of the world: the first enabled camera on an active object tagged
// "MainCamera", or that object's pose with default settings when it has no camera.
// False when there is none.
bool findMainView(runtime::World& world, ViewParams& out);

// A kind of trigger volume drawn this frame: named for the behaviour that acts in it (or
// its collider's type when nothing else is on the object), with the colour its bounds get.
struct VolumeKind {
    const std::string* name = nullptr;  // a registered type name, stable for the run
    float r = 0, g = 0, b = 0;
    int count = 0;
};

class Renderer {
  public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Needs a current GL context with the entry points loaded. Error message, or empty.
    std::string init();
    void shutdown();
    // Draws one frame into the current framebuffer of width x height pixels.
    void draw(runtime::World& world, int width, int height);

    // Whether the bounds of every trigger volume are drawn over the scene.
    bool showVolumes = false;
    // Whether the player, the robots and the other characters are drawn as posed figures
    // (otherwise as the plain meshes of their templates).
    bool drawFigures = true;

    // Whether the sun's shadow map was drawn for the last frame.
    bool drewShadows() const { return drewShadows_; }

    // Counts of the last frame, for the inspector.
    int drawnMeshes() const { return drawnMeshes_; }
    int drawnParticles() const { return drawnParticles_; }
    int drawnVolumes() const { return drawnVolumes_; }
    // The kinds of the volumes drawn in the last frame, in the order first met.
    std::span<const VolumeKind> volumeKinds() const { return {volumeKinds_.data(), kindCount_}; }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct Particle {
        float x, y, z, size, r, g, b, a;
    };
    // The player's figure this frame: who, where the camera sees it, and how its drawn
    // shape is squashed to the mover's height while crouching.
    struct PlayerView {
        const platform::GameObject* player = nullptr;
        platform::Vec3 points[3];  // feet, middle and head, in the world
        Mat4 squash{};
        bool squashed = false;
    };
    void findPlayer(runtime::World& world, PlayerView& out) const;
    // Whether the mesh stands between the camera and the player.
    static bool hidesPlayer(const PlayerView& pv, platform::Vec3 eye, platform::Vec3 position,
                            platform::Quat rotation, platform::Vec3 lossyScale,
                            const platform::MeshRenderer& r);

    // The air this frame: sky colours, sun and fog, from the sky zones or the defaults.
    struct Air {
        platform::SkyLook look;
        bool sky = false;  // a sky zone reaches the camera: draw its sky
        float fogDensity = 0;
        // Distance from the camera where the fog begins: the player's, so the lane the player
        // stands on stays clear at any camera distance and what lies beyond fades.
        float fogStart = 0;
        platform::Vec3 ambientSky{0.42f, 0.46f, 0.55f};
    };
    // One mesh to draw this frame: both the shadow pass and the colour pass go through this
    // list, so whatever is appended to it (a figure's limbs) is lit and casts a shadow alike.
    struct DrawItem {
        const platform::MeshRenderer* renderer = nullptr;
        Mat4 model{};
        float normal[9] = {};
        platform::Vec3 extent;  // the mesh's size in metres, for material patterns
        platform::Vec3 centre;  // of a sphere holding the mesh, for culling
        float radius = 0;
        float r = 1, g = 1, b = 1, a = 1;
        int kind = 0;
        int material = 0;
        bool faded = false;   // stands between the camera and the player: drawn see-through
        bool caster = false;  // casts a shadow in the sun's map
    };
    void drawScene(runtime::World& world, int width, int height, const runtime::QualityLevel& q,
                   unsigned framebuffer);
    // The off-screen target for a render scale or multisampling; false when the driver cannot
    // make it.
    bool useTarget(int width, int height, int samples);
    void releaseTarget();
    // Fills items_ with every mesh the camera's layers draw this frame.
    void collectMeshes(runtime::World& world, const ViewParams& view);
    void appendItem(const platform::GameObject& go, const platform::MeshRenderer& r,
                    const PlayerView& pv, bool faded);
    // A posed figure's limb, drawn like a mesh (plain material) and casting its shadow.
    void appendPart(const FigurePart& part);
    // The sun's depth map around what the camera sees; false when shadows are off or the
    // driver cannot make the map.
    bool drawShadowMap(const ViewParams& view, float aspect, const Air& air, int size,
                       unsigned framebuffer, Mat4& lightViewProj);
    bool useShadowMap(int size);
    void releaseShadowMap();
    void drawSky(const ViewParams& view, float aspect, const Air& air);
    // The meshes of items_, with the sky drawn behind the solid ones when a zone has one.
    void drawMeshes(double time, const ViewParams& view, float aspect, const Mat4& viewProj,
                    const Air& air, const runtime::QualityLevel& q, bool shadows,
                    const Mat4& lightViewProj);
    void drawParticles(runtime::World& world, const ViewParams& view, const Mat4& viewProj,
                       const platform::Vec3& fogColour, float fogDensity, float density);
    // Trigger volumes' bounds: outlines over everything, faint faces behind the scenery.
    void drawVolumes(runtime::World& world, const Mat4& viewProj);
    const VolumeKind& kindOf(const std::string& name);

    // density: the share of live particles drawn (0..1).
    void appendParticles(const platform::ParticleSystem& ps, double now, float density);

    // Mesh programs by shadow lookup: none, one filtered lookup, four of them.
    static constexpr int kShadowVariants = 3;
    static int shadowVariant(int taps) { return taps >= 4 ? 2 : (taps > 0 ? 1 : 0); }
    unsigned meshPrograms_[kShadowVariants] = {};
    unsigned particleProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0;
    unsigned skyVao_ = 0;
    Mesh meshes_[5];
    Mesh boxEdges_;  // the twelve edges of the box -0.5..0.5, as lines
    unsigned particleVao_ = 0, particleQuad_ = 0, particleInstances_ = 0;
    std::size_t particleCapacity_ = 0;
    std::vector<Particle> particles_;  // reused every frame
    std::vector<DrawItem> items_;      // reused every frame
    Figures figures_;  // posed once a frame, in drawScene, for every pass that draws them
    struct MeshUniforms {
        int model, viewProj, normal, color, lightDir, cameraPos, fogColor, fogDensity, lighting;
        int lightViewProj, extent, lightColor, ambientSky, material, time, shadowMap, shadowTexel,
            shadowOn, fogStart;
    } mu_[kShadowVariants]{};
    struct DepthUniforms {
        int model, lightViewProj;
    } du_{};
    struct SkyUniforms {
        int forward, right, up, zenith, horizon, lightDir, lightColor;
    } su_{};
    struct ShadowMap {
        unsigned fbo = 0, depth = 0;
        int size = 0;
        bool complete = false;
    } shadow_;
    bool drewShadows_ = false;
    struct ParticleUniforms {
        int viewProj, camRight, camUp, cameraPos, fogColor, fogDensity, fogStart;
    } pu_{};
    float fogStart_ = 0;  // the last collected frame's fog start
    int drawnMeshes_ = 0, drawnParticles_ = 0, drawnVolumes_ = 0;
    static constexpr std::size_t kMaxKinds = 16;
    std::array<VolumeKind, kMaxKinds> volumeKinds_{};
    std::size_t kindCount_ = 0;
    // How opaque geometry between the camera and the player is drawn.
    static constexpr float kFadedAlpha = 0.28f;
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
        bool complete = false;
    } target_;
};

}  // namespace desktop
