// One navigation mesh built with Recast from world-space boxes, and the Detour queries agents
// need. Knows nothing of scenes: the navigation system gathers the boxes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Navigation.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace runtime {

// A box given by its eight world-space corners; corner i has +x when bit 0 is set, +y with
// bit 1, +z with bit 2 (in the box's own axes). Any affine transform maps a box to this.
struct NavBox {
    std::array<platform::Vec3, 8> corners;
    // An axis-aligned box.
    static NavBox aligned(platform::Vec3 center, platform::Vec3 size);
};

// Raised whenever NavMesh::build makes something else of the same boxes and settings, so
// meshes baked by an older build are not taken for current ones.
constexpr std::uint32_t kNavBuilderVersion = 1;

struct NavBuildStats {
    int polygons = 0;
    int gridWidth = 0;
    int gridHeight = 0;
};

// What a build leaves before it is packed for the queries: the polygons in cell coordinates
// and their detail (height) triangles, with the grid they lie on. A mesh opened from the same
// data answers every query the same, so this is what a baked mesh stores.
struct NavMeshData {
    float cellSize = 0, cellHeight = 0;
    platform::Vec3 boundsMin{}, boundsMax{};
    float agentHeight = 0, agentRadius = 0, agentClimb = 0;
    int gridWidth = 0, gridHeight = 0;
    int vertsPerPoly = 0;
    std::vector<std::uint16_t> verts;  // x, y, z cell coordinates
    std::vector<std::uint16_t> polys;  // per polygon: vertsPerPoly corners, then neighbours
    std::vector<std::uint16_t> flags;  // per polygon
    std::vector<std::uint8_t> areas;   // per polygon
    std::vector<std::uint32_t>
        detailMeshes;                      // per polygon: vertex base, count, triangle base, count
    std::vector<float> detailVerts;        // x, y, z
    std::vector<std::uint8_t> detailTris;  // three vertex indices and a flags byte each

    int polygonCount() const { return static_cast<int>(areas.size()); }
    // Whether every count and index is consistent, so packing and queries stay inside the
    // arrays; the message says what is not.
    bool check(std::string* error = nullptr) const;
};

class NavMesh {
  public:
    using PolyRef = std::uint32_t;
    static constexpr int kMaxPathPolys = 256;

    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. No walkable box is not an error: the mesh is then empty. On an error
    // the mesh is left empty and the message says why.
    bool build(const std::vector<NavBox>& walkable, const std::vector<NavBox>& obstacles,
               const platform::NavBuildSettings& settings, std::string* error = nullptr);
    // Replaces the mesh with one opened from a build's data (checked first).
    bool load(const NavMeshData& data, std::string* error = nullptr);
    void clear();
    bool empty() const { return mesh_ == nullptr; }
    const NavBuildStats& stats() const { return stats_; }
    // The data the current mesh was opened from (empty data when the mesh is empty).
    const NavMeshData& data() const { return data_; }
    // Bumped by every build and clear, so holders of polygon references know to drop them.
    std::uint32_t version() const { return version_; }

    // Nearest mesh point to p inside the box p +- halfExtents.
    bool nearest(platform::Vec3 p, platform::Vec3 halfExtents, platform::Vec3& out,
                 PolyRef* ref = nullptr) const;

    struct PathResult {
        platform::NavPathStatus status = platform::NavPathStatus::Invalid;
        platform::Vec3 end{};    // where the path ends (the destination when complete)
        bool truncated = false;  // more corners than fit in the output
    };
    // Corners from start (excluded) to the end of the path (included), at most maxCorners.
    // endExtents bounds the search for the mesh point nearest the destination.
    PathResult findPath(PolyRef startRef, platform::Vec3 start, platform::Vec3 target,
                        platform::Vec3 endExtents, std::vector<platform::Vec3>& corners,
                        int maxCorners) const;

    // Slides from `from` towards `to` staying on the mesh; height follows the surface.
    bool moveAlongSurface(PolyRef ref, platform::Vec3 from, platform::Vec3 to, platform::Vec3& out,
                          PolyRef& outRef) const;
    bool isValid(PolyRef ref) const;

  private:
    bool open(std::string* error);

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavBuildStats stats_;
    NavMeshData data_;
    std::uint32_t version_ = 0;
    // Query scratch, sized once: queries allocate nothing.
    mutable std::vector<PolyRef> polys_;
    mutable std::vector<float> straight_;
};

}  // namespace runtime
