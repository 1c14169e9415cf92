// Navigation: walkable level boxes and static obstacles feed one navigation mesh, built when a
// scene loads; agents walk to destinations on it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace platform {

enum class NavPathStatus : std::uint8_t {
    Complete,  // the path ends at the destination
    Partial,   // the destination cannot be reached; the path ends as near to it as possible
    Invalid,   // no path (no mesh, or the agent or the destination is off it)
};

// Walkable level geometry: a box in the object's local space (moved, turned and scaled by its
// transform). Its upward faces become the floor agents walk on.
class NavWalkable : public Component {
    SL_TYPE(NavWalkable)
  public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
};

// A static obstacle: the box's volume is cut out of the mesh (plus the agent radius) when
// the mesh is built. Moving it later changes nothing until Navigation::rebuild().
class NavObstacle : public Component {
    SL_TYPE(NavObstacle)
  public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
};

// How the mesh is built. Lengths in metres, slope in degrees.
struct NavBuildSettings {
    float agentRadius = 0.5f;  // clearance kept from walls, ledges and obstacles
    float agentHeight = 2.0f;  // head room needed under ceilings
    float agentClimb = 0.4f;   // highest step walked up
    float agentSlope = 45.0f;  // steepest walkable slope
    float cellSize = 0.15f;    // horizontal voxel size
    float cellHeight = 0.1f;   // vertical voxel size
};

// A scene may carry one of these to override the build defaults.
class NavMeshSettings : public Component {
    SL_TYPE(NavMeshSettings)
  public:
    float agentRadius = NavBuildSettings{}.agentRadius;
    float agentHeight = NavBuildSettings{}.agentHeight;
    float agentClimb = NavBuildSettings{}.agentClimb;
    float agentSlope = NavBuildSettings{}.agentSlope;
    float cellSize = NavBuildSettings{}.cellSize;
    float cellHeight = NavBuildSettings{}.cellHeight;

    NavBuildSettings settings() const {
        return {agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight};
    }
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start, turning points, end
};

// Static queries on the current world's mesh.
struct Navigation {
    // The nearest point of the mesh within maxDistance of p.
    static bool samplePosition(Vec3 p, float maxDistance, Vec3& out);
    // A path between two points near the mesh; false when there is none at all.
    static bool calculatePath(Vec3 from, Vec3 to, NavPath& out);
    // Builds the mesh again from the active walkable boxes and obstacles.
    static void rebuild();
    static bool hasMesh();
    // Settings used when the scene has no NavMeshSettings.
    static void setDefaultSettings(const NavBuildSettings& s);
};

// An agent walking its object on the mesh. Paths are computed at once by setDestination; a
// request made before the mesh exists waits (pathPending) until it is built.
class NavigationAgent : public Behaviour {
    SL_TYPE(NavigationAgent)
  public:
    float speed = 3.5f;           // top speed, m/s
    float acceleration = 8.0f;    // m/s^2, speeding up and braking
    float angularSpeed = 120.0f;  // degrees per second, turning towards the way it walks
    float stoppingDistance = 0.0f;
    bool autoBraking = true;  // slow down so as to stop at the stopping distance
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;     // height of the transform above the mesh surface
    bool updatePosition = true;  // move the transform (else only the agent's own position)
    bool updateRotation = true;

    // False when the agent is disabled or off the mesh, or the destination is far from it.
    bool setDestination(Vec3 target);
    // The destination on the mesh; the agent's own position when it has none.
    Vec3 destination() const;
    // Along the path to its end; 0 without a path, infinity while unknown (pending, or a
    // path longer than the corners kept).
    float remainingDistance() const;
    bool pathPending() const { return state_.pending; }
    bool hasPath() const { return state_.hasPath; }
    NavPathStatus pathStatus() const { return state_.status; }
    bool isStopped() const { return state_.stopped; }
    void setIsStopped(bool s) { state_.stopped = s; }
    Vec3 velocity() const { return state_.velocity; }
    // Where the agent is on the mesh (its transform follows when updatePosition).
    Vec3 nextPosition() const { return state_.position; }
    // Moves the agent at once to the mesh point nearest p; the destination is kept.
    bool warp(Vec3 p);
    void resetPath();
    bool isOnNavMesh() const;

    void onEnable() override;
    void onDisable() override;

    // Corners of a path kept at once; a longer path is planned again on reaching the last.
    static constexpr int kMaxCorners = 32;

    // Engine-facing: the walk as the navigation engine keeps it between frames. Never copied
    // by instantiate (it copies registered fields only).
    struct State {
        Vec3 position{};     // on the mesh surface
        Vec3 lastWritten{};  // transform position the agent last set, to notice teleports
        Vec3 velocity{};
        Vec3 target{};  // requested destination
        Vec3 targetOnMesh{};
        std::vector<Vec3> corners;  // path after the current position; last is the end
        std::uint32_t poly = 0;     // mesh polygon under position
        std::uint32_t meshVersion = 0;
        int corner = 0;
        float speedNow = 0;
        bool placed = false;
        bool hasTarget = false;
        bool pending = false;
        bool hasPath = false;
        bool truncated = false;
        bool stopped = false;
        NavPathStatus status = NavPathStatus::Invalid;
    };
    State& engineState() { return state_; }
    const State& engineState() const { return state_; }

  private:
    State state_;
};

}  // namespace platform
