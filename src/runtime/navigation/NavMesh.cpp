#include "runtime/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "DetourNavMeshQuery.h"
#include "Recast.h"

namespace runtime {

using platform::NavPathStatus;
using platform::Vec3;

namespace {

constexpr unsigned short kWalkFlag = 1;
// rcPolyMesh stores vertices as 16-bit cell coordinates.
constexpr int kMaxGridSide = 0xfffe;
constexpr long long kMaxGridCells = 64ll * 1024 * 1024;

Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 crossV(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dotV(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Faces of a box as corner indices (see NavBox); winding is fixed up per triangle.
constexpr int kFaces[6][4] = {
    {0, 2, 6, 4},  // -x
    {1, 5, 7, 3},  // +x
    {0, 4, 5, 1},  // -y
    {2, 3, 7, 6},  // +y
    {0, 1, 3, 2},  // -z
    {4, 6, 7, 5},  // +z
};

// Appends the 12 triangles of a box, each wound so Recast sees its normal pointing out.
void appendBox(const NavBox& b, std::vector<float>& verts, std::vector<int>& tris) {
    Vec3 c{};
    for (const Vec3& p : b.corners) c = {c.x + p.x / 8, c.y + p.y / 8, c.z + p.z / 8};
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& p : b.corners) {
        verts.push_back(p.x);
        verts.push_back(p.y);
        verts.push_back(p.z);
    }
    for (const auto& f : kFaces) {
        Vec3 fc{};
        for (int i : f) {
            const Vec3& p = b.corners[static_cast<std::size_t>(i)];
            fc = {fc.x + p.x / 4, fc.y + p.y / 4, fc.z + p.z / 4};
        }
        const Vec3 out = sub(fc, c);
        const int tri[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : tri) {
            const Vec3& a = b.corners[static_cast<std::size_t>(t[0])];
            const Vec3& p1 = b.corners[static_cast<std::size_t>(t[1])];
            const Vec3& p2 = b.corners[static_cast<std::size_t>(t[2])];
            // Recast's normal is (v1 - v0) x (v2 - v0).
            const bool flip = dotV(crossV(sub(p1, a), sub(p2, a)), out) < 0;
            tris.push_back(base + t[0]);
            tris.push_back(base + (flip ? t[2] : t[1]));
            tris.push_back(base + (flip ? t[1] : t[2]));
        }
    }
}

// Convex hull of the corners seen from above (monotone chain), for carving.
int footprint(const NavBox& b, float* out /* 8 * 3 */, float& ymin, float& ymax) {
    struct P {
        float x, z;
    };
    P pts[8];
    ymin = b.corners[0].y, ymax = b.corners[0].y;
    for (int i = 0; i < 8; ++i) {
        pts[i] = {b.corners[static_cast<std::size_t>(i)].x,
                  b.corners[static_cast<std::size_t>(i)].z};
        ymin = std::min(ymin, b.corners[static_cast<std::size_t>(i)].y);
        ymax = std::max(ymax, b.corners[static_cast<std::size_t>(i)].y);
    }
    std::sort(pts, pts + 8, [](P a, P c) { return a.x < c.x || (a.x == c.x && a.z < c.z); });
    auto turn = [](P o, P a, P c) { return (a.x - o.x) * (c.z - o.z) - (a.z - o.z) * (c.x - o.x); };
    P hull[16];
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    const int n = std::max(0, k - 1);
    for (int i = 0; i < n; ++i) {
        out[i * 3 + 0] = hull[i].x;
        out[i * 3 + 1] = ymin;
        out[i * 3 + 2] = hull[i].z;
    }
    return n;
}

// Frees the Recast intermediates however the build ends.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Floats lose centimetres beyond this; no level is that large.
bool inRange(Vec3 v) {
    constexpr float kFar = 1e6f;
    return std::fabs(v.x) <= kFar && std::fabs(v.y) <= kFar && std::fabs(v.z) <= kFar;
}

bool settingsInRange(const platform::NavBuildSettings& s) {
    return s.cellSize > 0 && s.cellHeight > 0 && s.agentHeight > 0 && s.agentRadius >= 0 &&
           s.agentClimb >= 0 && s.agentSlope > 0 && s.agentSlope < 90;
}

// The walkable boxes as one triangle soup for Recast.
bool walkableTriangles(const std::vector<NavBox>& walkable, std::vector<float>& verts,
                       std::vector<int>& tris, std::string* error) {
    verts.reserve(walkable.size() * 24);
    tris.reserve(walkable.size() * 36);
    for (const NavBox& b : walkable) {
        for (const Vec3& p : b.corners)
            if (!finite(p)) return fail(error, "a walkable box has a non-finite corner");
        for (const Vec3& p : b.corners)
            if (!inRange(p)) return fail(error, "a walkable box lies beyond 1e6 m of the origin");
        appendBox(b, verts, tris);
    }
    return true;
}

// Span tops round up to whole cells; starting half a cell low puts a floor at a round
// height in the middle of a cell, and the mesh is lowered by that half cell at the end,
// so floors come out at their true height (within half a cell for any other height).
float halfCell(const rcConfig& cfg) {
    return 0.5f * cfg.ch;
}

// Recast's parameters and the grid over the soup, refused when the grid would be too large.
bool gridConfig(const std::vector<float>& verts, const platform::NavBuildSettings& s, rcConfig& cfg,
                std::string* error) {
    cfg = rcConfig{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
    // Head room above the highest floor, so its spans are not clipped.
    cfg.bmax[1] += s.agentHeight;
    cfg.bmin[1] -= halfCell(cfg);
    // A cell of margin all round keeps even a flat or zero-sized box inside a real grid.
    // The grid's corner is put on a multiple of the cell size, so the cells lie on the same
    // world lattice whatever else is walkable: a floor added at one end of the lane does not
    // shift the cells, and with them the mesh and the paths, at the other end.
    for (int i : {0, 2}) {
        cfg.bmin[i] = std::floor((cfg.bmin[i] - cfg.cs) / cfg.cs) * cfg.cs;
        cfg.bmax[i] += cfg.cs;
    }
    // Sized in double first: Recast's own int conversion would overflow on huge extents.
    const double gw = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double gh = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    if (!(gw <= kMaxGridSide && gh <= kMaxGridSide && gw * gh <= double(kMaxGridCells)))
        return fail(error, "walkable area too large for the cell size (" + std::to_string(gw) +
                               " x " + std::to_string(gh) + " cells)");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return true;
}

// The soup's walkable spans, filtered for the agent and compacted into r.chf.
bool rasterize(rcContext& ctx, const rcConfig& cfg, const std::vector<float>& verts,
               const std::vector<int>& tris, RecastScratch& r, std::string* error) {
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch))
        return fail(error, "out of memory for the navigation heightfield");
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris,
                              *r.solid, cfg.walkableClimb))
        return fail(error, "could not rasterize the walkable boxes");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
        return fail(error, "could not build the compact heightfield");
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    return true;
}

// Obstacles are cut before erosion, so agents keep their radius from them as from walls.
bool carveObstacles(rcContext& ctx, const std::vector<NavBox>& obstacles, RecastScratch& r,
                    std::string* error) {
    for (const NavBox& b : obstacles) {
        bool ok = true;
        for (const Vec3& p : b.corners) ok = ok && finite(p) && inRange(p);
        if (!ok) return fail(error, "an obstacle box has a non-finite or far-off corner");
        float poly[8 * 3];
        float ymin = 0, ymax = 0;
        const int n = footprint(b, poly, ymin, ymax);
        if (n >= 3) rcMarkConvexPolyArea(&ctx, poly, n, ymin, ymax, RC_NULL_AREA, *r.chf);
    }
    return true;
}

// Keeps the agent's radius from every edge and splits what is left into regions.
bool buildRegions(rcContext& ctx, const rcConfig& cfg, RecastScratch& r, std::string* error) {
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf))
        return fail(error, "could not erode the walkable area");
    if (!rcBuildDistanceField(&ctx, *r.chf))
        return fail(error, "could not build the distance field");
    if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail(error, "could not build regions");
    return true;
}

// Region outlines, the polygons inside them and their detail (height) meshes.
bool buildPolygons(rcContext& ctx, const rcConfig& cfg, RecastScratch& r, std::string* error) {
    r.cset = rcAllocContourSet();
    if (!r.cset ||
        !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
        return fail(error, "could not build contours");
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh))
        return fail(error, "could not build polygons (too many vertices?)");
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *r.dmesh))
        return fail(error, "could not build the detail mesh");
    return true;
}

// Flags every kept polygon walkable and puts the detail heights back to true height.
void markWalkable(const rcConfig& cfg, RecastScratch& r) {
    for (int i = 0; i < r.pmesh->npolys; ++i)
        if (r.pmesh->areas[i] != RC_NULL_AREA) r.pmesh->flags[i] = kWalkFlag;
    for (int i = 0; i < r.dmesh->nverts; ++i) r.dmesh->verts[i * 3 + 1] -= halfCell(cfg);
}

// The build's polygons and detail triangles copied out of Recast's structures.
void copyData(const rcConfig& cfg, const platform::NavBuildSettings& s, const RecastScratch& r,
              NavMeshData& d) {
    const rcPolyMesh& pm = *r.pmesh;
    const rcPolyMeshDetail& dm = *r.dmesh;
    d = NavMeshData{};
    d.cellSize = cfg.cs;
    d.cellHeight = cfg.ch;
    d.boundsMin = {pm.bmin[0], pm.bmin[1] - halfCell(cfg), pm.bmin[2]};
    d.boundsMax = {pm.bmax[0], pm.bmax[1] - halfCell(cfg), pm.bmax[2]};
    d.agentHeight = s.agentHeight;
    d.agentRadius = s.agentRadius;
    d.agentClimb = s.agentClimb;
    d.gridWidth = cfg.width;
    d.gridHeight = cfg.height;
    d.vertsPerPoly = pm.nvp;
    const auto np = static_cast<std::size_t>(pm.npolys);
    d.verts.assign(pm.verts, pm.verts + static_cast<std::size_t>(pm.nverts) * 3);
    d.polys.assign(pm.polys, pm.polys + np * static_cast<std::size_t>(pm.nvp) * 2);
    d.flags.assign(pm.flags, pm.flags + np);
    d.areas.assign(pm.areas, pm.areas + np);
    d.detailMeshes.assign(dm.meshes, dm.meshes + static_cast<std::size_t>(dm.nmeshes) * 4);
    d.detailVerts.assign(dm.verts, dm.verts + static_cast<std::size_t>(dm.nverts) * 3);
    d.detailTris.assign(dm.tris, dm.tris + static_cast<std::size_t>(dm.ntris) * 4);
}

// The data packed as one Detour tile.
bool packTile(const NavMeshData& d, unsigned char*& data, int& dataSize, std::string* error) {
    dtNavMeshCreateParams p{};
    p.verts = d.verts.data();
    p.vertCount = static_cast<int>(d.verts.size() / 3);
    p.polys = d.polys.data();
    p.polyAreas = d.areas.data();
    p.polyFlags = d.flags.data();
    p.polyCount = d.polygonCount();
    p.nvp = d.vertsPerPoly;
    p.detailMeshes = d.detailMeshes.data();
    p.detailVerts = d.detailVerts.data();
    p.detailVertsCount = static_cast<int>(d.detailVerts.size() / 3);
    p.detailTris = d.detailTris.data();
    p.detailTriCount = static_cast<int>(d.detailTris.size() / 4);
    p.walkableHeight = d.agentHeight;
    p.walkableRadius = d.agentRadius;
    p.walkableClimb = d.agentClimb;
    p.bmin[0] = d.boundsMin.x, p.bmin[1] = d.boundsMin.y, p.bmin[2] = d.boundsMin.z;
    p.bmax[0] = d.boundsMax.x, p.bmax[1] = d.boundsMax.y, p.bmax[2] = d.boundsMax.z;
    p.cs = d.cellSize;
    p.ch = d.cellHeight;
    p.buildBvTree = true;
    data = nullptr;
    dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize))
        return fail(error, "could not pack the navigation mesh");
    return true;
}

// A mesh holding the packed tile (which it then owns) and a query over it.
bool openMesh(unsigned char* data, int dataSize, dtNavMesh*& meshOut, dtNavMeshQuery*& queryOut,
              std::string* error) {
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (mesh) dtFreeNavMesh(mesh);
        dtFree(data);  // init failed, so the mesh did not take it
        return fail(error, "could not initialise the navigation mesh");
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return fail(error, "could not initialise navigation queries");
    }
    meshOut = mesh;
    queryOut = query;
    return true;
}

}  // namespace

// A detail triangle's flags byte: two bits an edge, the low one set on the polygon's border.
constexpr std::uint8_t kBorderEdges = 0x01 | 0x04 | 0x10;

bool NavMeshData::check(std::string* error) const {
    auto bad = [&](const std::string& what) { return fail(error, "navigation data: " + what); };
    const float sizes[] = {cellSize, cellHeight};
    for (float v : sizes)
        if (!(v >= 1e-3f && v <= 100.0f)) return bad("cell size out of range");
    const float agent[] = {agentHeight, agentRadius, agentClimb};
    for (float v : agent)
        if (!(v >= 0 && v <= 1e3f)) return bad("agent size out of range");
    if (!finite(boundsMin) || !finite(boundsMax) || !inRange(boundsMin) || !inRange(boundsMax) ||
        !(boundsMax.x > boundsMin.x && boundsMax.z > boundsMin.z && boundsMax.y >= boundsMin.y))
        return bad("bounds out of range");
    // The queries quantise positions in the grid to 16 bits.
    if ((boundsMax.x - boundsMin.x) / cellSize > kMaxGridSide ||
        (boundsMax.z - boundsMin.z) / cellSize > kMaxGridSide ||
        (boundsMax.y - boundsMin.y) / cellHeight > kMaxGridSide)
        return bad("bounds too large for the cell size");
    if (gridWidth < 0 || gridHeight < 0 || gridWidth > kMaxGridSide || gridHeight > kMaxGridSide)
        return bad("grid size out of range");
    if (vertsPerPoly < 3 || vertsPerPoly > DT_VERTS_PER_POLYGON)
        return bad("vertices per polygon out of range");
    const std::size_t nvp = static_cast<std::size_t>(vertsPerPoly);
    const std::size_t np = areas.size();
    const std::size_t nv = verts.size() / 3;
    if (verts.size() % 3 || nv == 0 || nv >= RC_MESH_NULL_IDX) return bad("vertex count");
    if (np == 0 || np >= RC_MESH_NULL_IDX || polys.size() != np * nvp * 2 || flags.size() != np ||
        detailMeshes.size() != np * 4)
        return bad("polygon count");
    if (detailVerts.size() % 3 || detailTris.size() % 4) return bad("detail array sizes");
    const std::size_t ndv = detailVerts.size() / 3;
    const std::size_t ndt = detailTris.size() / 4;
    for (std::size_t i = 0; i < np; ++i) {
        const std::uint16_t* p = &polys[i * nvp * 2];
        std::size_t corners = 0;
        while (corners < nvp && p[corners] != RC_MESH_NULL_IDX) ++corners;
        if (corners < 3) return bad("polygon " + std::to_string(i) + " has under three corners");
        for (std::size_t j = 0; j < nvp; ++j) {
            if (j < corners && p[j] >= nv)
                return bad("polygon " + std::to_string(i) + " names a missing vertex");
            if (j >= corners && (p[j] != RC_MESH_NULL_IDX || p[nvp + j] != RC_MESH_NULL_IDX))
                return bad("polygon " + std::to_string(i) + " has corners after its last");
            // Neighbours: a polygon index, or a flagged border edge.
            if (j < corners && !(p[nvp + j] & 0x8000) && p[nvp + j] >= np)
                return bad("polygon " + std::to_string(i) + " names a missing neighbour");
        }
        const std::uint32_t* m = &detailMeshes[i * 4];
        const std::uint64_t vb = m[0], vc = m[1], tb = m[2], tc = m[3];
        // A polygon's detail vertices begin with its own corners; the packed counts are bytes.
        if (vc < corners || vc - corners > 255 || vb + vc > ndv || tc == 0 || tc > 255 ||
            tb + tc > ndt)
            return bad("polygon " + std::to_string(i) + " has a detail mesh out of range");
        // The queries' search for the nearest edge of a polygon looks at the edges its
        // triangles flag as on the polygon's border, and without one it reads through a null
        // pointer; likewise for the nearest of any edges when each triangle repeats a corner.
        // So: three distinct corners each, and a border edge somewhere.
        bool border = false;
        for (std::uint64_t t = tb; t < tb + tc; ++t)
            border = border || (detailTris[static_cast<std::size_t>(t) * 4 + 3] & kBorderEdges);
        if (!border)
            return bad("polygon " + std::to_string(i) + " has no detail edge on its border");
        for (std::uint64_t t = tb; t < tb + tc; ++t) {
            const std::uint8_t* tri = &detailTris[static_cast<std::size_t>(t) * 4];
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                return bad("polygon " + std::to_string(i) + " has a degenerate detail triangle");
            for (std::size_t k = 0; k < 3; ++k)
                if (tri[k] >= vc)
                    return bad("polygon " + std::to_string(i) +
                               " has a detail triangle out of range");
        }
    }
    // Corners and detail heights lie inside the bounds (by a cell's margin), which the query
    // grid covers.
    for (std::size_t i = 0; i < nv; ++i) {
        const std::uint16_t* v = &verts[i * 3];
        if (v[0] * cellSize > boundsMax.x - boundsMin.x + cellSize ||
            v[1] * cellHeight > boundsMax.y - boundsMin.y + cellHeight ||
            v[2] * cellSize > boundsMax.z - boundsMin.z + cellSize)
            return bad("a vertex lies outside the bounds");
    }
    const float mx = cellSize, my = cellHeight;
    for (std::size_t i = 0; i < ndv; ++i) {
        const Vec3 v{detailVerts[i * 3], detailVerts[i * 3 + 1], detailVerts[i * 3 + 2]};
        if (!finite(v) || v.x < boundsMin.x - mx || v.x > boundsMax.x + mx ||
            v.y < boundsMin.y - my || v.y > boundsMax.y + my || v.z < boundsMin.z - mx ||
            v.z > boundsMax.z + mx)
            return bad("a detail vertex lies outside the bounds");
    }
    return true;
}

NavBox NavBox::aligned(Vec3 center, Vec3 size) {
    NavBox b;
    for (int i = 0; i < 8; ++i)
        b.corners[static_cast<std::size_t>(i)] = {center.x + ((i & 1) ? 0.5f : -0.5f) * size.x,
                                                  center.y + ((i & 2) ? 0.5f : -0.5f) * size.y,
                                                  center.z + ((i & 4) ? 0.5f : -0.5f) * size.z};
    return b;
}

NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {
    polys_.resize(kMaxPathPolys);
}

NavMesh::~NavMesh() {
    clear();
}

void NavMesh::clear() {
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    stats_ = {};
    data_ = NavMeshData{};
    ++version_;
}

bool NavMesh::build(const std::vector<NavBox>& walkable, const std::vector<NavBox>& obstacles,
                    const platform::NavBuildSettings& s, std::string* error) {
    clear();
    if (!settingsInRange(s))
        return fail(error,
                    "navigation settings out of range (sizes must be positive, slope "
                    "between 0 and 90 degrees)");
    if (walkable.empty()) return true;

    std::vector<float> verts;
    std::vector<int> tris;
    if (!walkableTriangles(walkable, verts, tris, error)) return false;
    rcConfig cfg;
    if (!gridConfig(verts, s, cfg, error)) return false;

    rcContext ctx(false);
    RecastScratch r;
    if (!rasterize(ctx, cfg, verts, tris, r, error) || !carveObstacles(ctx, obstacles, r, error) ||
        !buildRegions(ctx, cfg, r, error) || !buildPolygons(ctx, cfg, r, error))
        return false;
    if (r.pmesh->npolys == 0) return true;  // everything eroded or carved away
    markWalkable(cfg, r);
    copyData(cfg, s, r, data_);
    return open(error);
}

bool NavMesh::load(const NavMeshData& data, std::string* error) {
    clear();
    if (!data.check(error)) return false;
    data_ = data;
    return open(error);
}

bool NavMesh::open(std::string* error) {
    unsigned char* tile = nullptr;
    int tileSize = 0;
    if (!packTile(data_, tile, tileSize, error) ||
        !openMesh(tile, tileSize, mesh_, query_, error)) {
        mesh_ = nullptr;
        query_ = nullptr;
        data_ = NavMeshData{};
        return false;
    }
    stats_.polygons = data_.polygonCount();
    stats_.gridWidth = data_.gridWidth;
    stats_.gridHeight = data_.gridHeight;
    return true;
}

bool NavMesh::nearest(Vec3 p, Vec3 halfExtents, Vec3& out, PolyRef* ref) const {
    if (!query_ || !finite(p)) return false;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    dtPolyRef r = 0;
    float pt[3];
    if (dtStatusFailed(query_->findNearestPoly(c, e, filter_.get(), &r, pt)) || r == 0)
        return false;
    out = {pt[0], pt[1], pt[2]};
    if (ref) *ref = r;
    return true;
}

bool NavMesh::isValid(PolyRef ref) const {
    return mesh_ && ref && mesh_->isValidPolyRef(ref);
}

NavMesh::PathResult NavMesh::findPath(PolyRef startRef, Vec3 start, Vec3 target, Vec3 endExtents,
                                      std::vector<Vec3>& corners, int maxCorners) const {
    PathResult res;
    corners.clear();
    if (!query_ || !isValid(startRef) || !finite(target)) return res;
    Vec3 endOnMesh{};
    PolyRef endRef = 0;
    if (!nearest(target, endExtents, endOnMesh, &endRef)) return res;

    const float sp[3] = {start.x, start.y, start.z};
    float ep[3] = {endOnMesh.x, endOnMesh.y, endOnMesh.z};
    int npolys = 0;
    const dtStatus st = query_->findPath(startRef, endRef, sp, ep, filter_.get(), polys_.data(),
                                         &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return res;
    res.status = NavPathStatus::Complete;
    // A path of more polygons than kept: the end is not known to be unreachable, so it
    // counts as complete and the caller plans the rest on reaching the part it has.
    const bool cut = dtStatusDetail(st, DT_BUFFER_TOO_SMALL);
    if (polys_[static_cast<std::size_t>(npolys - 1)] != endRef) {
        // Unreachable (or beyond the polygons kept): aim for the point of the last polygon
        // nearest the target.
        if (!cut) res.status = NavPathStatus::Partial;
        float c[3];
        if (dtStatusFailed(query_->closestPointOnPoly(polys_[static_cast<std::size_t>(npolys - 1)],
                                                      ep, c, nullptr)))
            return PathResult{};
        std::memcpy(ep, c, sizeof c);
    }
    // One more than wanted: the first straight-path point is the start itself.
    const int want = maxCorners + 1;
    straight_.resize(static_cast<std::size_t>(want) * 3);
    unsigned char flagsBuf[64 + 1];
    unsigned char* flags = want <= 65 ? flagsBuf : nullptr;
    int n = 0;
    if (dtStatusFailed(query_->findStraightPath(sp, ep, polys_.data(), npolys, straight_.data(),
                                                flags, nullptr, &n, want)) ||
        n == 0)
        return PathResult{};
    for (int i = 1; i < n; ++i)
        corners.push_back({straight_[static_cast<std::size_t>(i) * 3],
                           straight_[static_cast<std::size_t>(i) * 3 + 1],
                           straight_[static_cast<std::size_t>(i) * 3 + 2]});
    res.end = {ep[0], ep[1], ep[2]};
    res.truncated = cut || (flags ? (flags[n - 1] & DT_STRAIGHTPATH_END) == 0 : n == want);
    if (corners.empty()) corners.push_back(res.end);  // already there: one corner, the end
    return res;
}

bool NavMesh::moveAlongSurface(PolyRef ref, Vec3 from, Vec3 to, Vec3& out, PolyRef& outRef) const {
    if (!query_ || !isValid(ref)) return false;
    const float s[3] = {from.x, from.y, from.z};
    const float e[3] = {to.x, to.y, to.z};
    float r[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(
            query_->moveAlongSurface(ref, s, e, filter_.get(), r, visited, &nvisited, 16)) ||
        nvisited == 0)
        return false;
    outRef = visited[nvisited - 1];
    float h = r[1];
    if (dtStatusSucceed(query_->getPolyHeight(outRef, r, &h))) r[1] = h;
    out = {r[0], r[1], r[2]};
    return true;
}

}  // namespace runtime
