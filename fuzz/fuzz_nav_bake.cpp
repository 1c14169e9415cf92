// Reads fuzzed bytes as a baked navigation mesh. Whatever the bytes, reading must not crash,
// and a mesh that is accepted must open and answer queries inside its own arrays.
//
// An input that starts as a bake does (its magic) is a whole file, checked against the hash
// in its own header; anything else is the mesh data alone, which random bytes reach more
// easily than through the file's checksum.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/navigation/NavBake.h"
#include "runtime/navigation/NavMesh.h"

namespace {

[[noreturn]] void fatal(const char* what) {
    std::fprintf(stderr, "fuzz_nav_bake: %s\n", what);
    std::abort();
}

std::uint64_t headerHash(std::string_view bytes) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < 8 && 12 + i < bytes.size(); ++i)
        h |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[12 + i])) << (8 * i);
    return h;
}

// Points over the mesh's bounds and a little beyond: nearest, paths and slides between them.
void query(const runtime::NavMesh& mesh, const runtime::NavMeshData& d) {
    const platform::Vec3 lo = d.boundsMin, hi = d.boundsMax;
    std::vector<platform::Vec3> corners;
    runtime::NavMesh::PolyRef from = 0;
    platform::Vec3 fromAt{};
    for (int i = 0; i <= 4; ++i)
        for (int k = 0; k <= 4; ++k) {
            const platform::Vec3 p{lo.x + (hi.x - lo.x) * (i / 4.0f - 0.05f), (lo.y + hi.y) / 2,
                                   lo.z + (hi.z - lo.z) * (k / 4.0f - 0.05f)};
            platform::Vec3 on{};
            runtime::NavMesh::PolyRef ref = 0;
            if (!mesh.nearest(p, {hi.x - lo.x, hi.y - lo.y + 1, hi.z - lo.z}, on, &ref)) continue;
            if (!mesh.isValid(ref)) fatal("nearest gave a polygon the mesh does not know");
            if (from) {
                mesh.findPath(from, fromAt, p, {10, 10, 10}, corners, 16);
                platform::Vec3 out{};
                runtime::NavMesh::PolyRef outRef = 0;
                mesh.moveAlongSurface(from, fromAt, on, out, outRef);
            }
            from = ref;
            fromAt = on;
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    runtime::NavMeshData mesh;
    bool ok = false;
    if (size >= 8 && std::memcmp(data, "SLNAVMSH", 8) == 0)
        ok = runtime::decodeNavBake(bytes, headerHash(bytes), mesh) ==
             runtime::NavBakeStatus::Loaded;
    else
        ok = runtime::decodeNavPayload(bytes, mesh);
    if (!ok) return 0;
    // Accepted data writes back the same and opens.
    const std::string again = runtime::encodeNavBake(1, mesh);
    runtime::NavMeshData back;
    if (runtime::decodeNavBake(again, 1, back) != runtime::NavBakeStatus::Loaded ||
        runtime::encodeNavBake(1, back) != again)
        fatal("accepted data does not read back as written");
    runtime::NavMesh m;
    if (!m.load(mesh)) return 0;  // Detour may still refuse it (packing limits)
    query(m, mesh);
    return 0;
}
