/*
 * Saves navigation mesh data to a checksummed little-endian file and loads it back only if the
 * hash of its build inputs still matches. On the way out, writeNavBake checks the data, encodes it
 * and renames a temporary into place. On the way in, readNavBake fetches the bytes, decodeNavBake
 * vets header and checksum, and decodeNavPayload rebuilds the arrays. encodePayload and
 * decodeNavPayload must keep the same fields in the same order, so a layout change touches both
 * and needs a new kNavBakeVersion.
 */
#include "runtime/navigation/NavBake.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "DetourNavMesh.h"

namespace runtime {

namespace {

constexpr char kMagic[8] = {'S', 'L', 'N', 'A', 'V', 'M', 'S', 'H'};
// A payload larger than this is not one of ours (the game scene's is a few hundred KiB).
constexpr std::uint64_t kMaxPayload = 64ull * 1024 * 1024;

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// 64-bit FNV-1a: xor in a byte, then multiply. The result depends on byte order, so u32 feeds the
// low byte first and gives the same hash on any machine.
struct Fnv {
    std::uint64_t h = kFnvOffset;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * kFnvPrime;
    }
    void u32(std::uint32_t v) {
        unsigned char b[4];
        for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        bytes(b, 4);
    }
    // Hashes the bit pattern, so 0.0 and -0.0 count as different inputs.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
};

// Little-endian writing and bounded reading.
struct Out {
    std::string s;
    void u8(std::uint8_t v) { s.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void vec(platform::Vec3 v) { f32(v.x), f32(v.y), f32(v.z); }
};

// Reads past the end set ok to false, return 0 and leave the position alone. The failure sticks,
// so a caller can read a run of fields and test ok once afterwards.
struct In {
    std::string_view s;
    std::size_t at = 0;
    bool ok = true;
    // Cannot wrap as long as at starts within s, since uint advances it only after checking the
    // length.
    std::size_t left() const { return s.size() - at; }
    std::uint64_t uint(int n) {
        if (!ok || left() < static_cast<std::size_t>(n)) {
            ok = false;
            return 0;
        }
        // The bytes 0x34, 0x12 read with n = 2 give 0x1234. The cast through unsigned char stops
        // bytes of 0x80 and up from being sign-extended.
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]))
                 << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(uint(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(uint(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(uint(4)); }
    std::uint64_t u64() { return uint(8); }
    int i32() { return static_cast<int>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    platform::Vec3 vec() {
        // Separate declarators are initialised left to right, which keeps the reads in file order.
        const float x = f32(), y = f32(), z = f32();
        return {x, y, z};
    }
};

std::uint64_t checksum(std::string_view bytes) {
    Fnv f;
    f.bytes(bytes.data(), bytes.size());
    return f.h;
}

std::string encodePayload(const NavMeshData& d) {
    Out o;
    o.s.reserve(64 + d.verts.size() * 2 + d.polys.size() * 2 + d.flags.size() * 2 + d.areas.size() +
                d.detailMeshes.size() * 4 + d.detailVerts.size() * 4 + d.detailTris.size());
    o.f32(d.cellSize), o.f32(d.cellHeight);
    o.vec(d.boundsMin), o.vec(d.boundsMax);
    o.f32(d.agentHeight), o.f32(d.agentRadius), o.f32(d.agentClimb);
    o.i32(d.gridWidth), o.i32(d.gridHeight), o.i32(d.vertsPerPoly);
    // Only four counts are stored. The lengths of polys, flags and detailMeshes follow from the
    // polygon count and vertsPerPoly, so those arrays must agree with areas.size(); writeNavBake
    // runs check first to ensure that.
    o.u32(static_cast<std::uint32_t>(d.verts.size() / 3));
    o.u32(static_cast<std::uint32_t>(d.areas.size()));
    o.u32(static_cast<std::uint32_t>(d.detailVerts.size() / 3));
    o.u32(static_cast<std::uint32_t>(d.detailTris.size() / 4));
    for (auto v : d.verts) o.u16(v);
    for (auto v : d.polys) o.u16(v);
    for (auto v : d.flags) o.u16(v);
    for (auto v : d.areas) o.u8(v);
    for (auto v : d.detailMeshes) o.u32(v);
    for (auto v : d.detailVerts) o.f32(v);
    for (auto v : d.detailTris) o.u8(v);
    // A member of a local is not moved implicitly on return, so the move saves copying the whole
    // buffer.
    return std::move(o.s);
}

void hashBoxes(Fnv& f, const std::vector<NavBox>& boxes) {
    // The leading count separates the two lists: moving a box from the end of walkable to the
    // start of obstacles changes the hash. Box order matters too.
    f.u32(static_cast<std::uint32_t>(boxes.size()));
    for (const NavBox& b : boxes)
        for (const platform::Vec3& p : b.corners) f.f32(p.x), f.f32(p.y), f.f32(p.z);
}

bool fail(std::string* why, std::string msg) {
    if (why) *why = std::move(msg);
    return false;
}

NavBakeStatus status(std::string* why, NavBakeStatus s, std::string msg) {
    if (why) *why = std::move(msg);
    return s;
}

// A function-local static, so it is ready whenever it is first asked for. It starts as the
// compiled-in folder if one is defined, otherwise empty.
std::string& folder() {
#ifdef SIDELANE_NAVBAKE_DIR
    static std::string f = SIDELANE_NAVBAKE_DIR;
#else
    static std::string f;
#endif
    return f;
}

}  // namespace

// Anything that can change the built mesh must be fed in here, or an outdated bake would still
// match. The builder and Detour versions are included so that a change in either makes existing
// bakes stale.
std::uint64_t navInputHash(const std::vector<NavBox>& walkable,
                           const std::vector<NavBox>& obstacles,
                           const platform::NavBuildSettings& s) {
    Fnv f;
    f.u32(kNavBuilderVersion);
    f.u32(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    f.u32(static_cast<std::uint32_t>(DT_VERTS_PER_POLYGON));
    for (float v :
         {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight})
        f.f32(v);
    hashBoxes(f, walkable);
    hashBoxes(f, obstacles);
    return f.h;
}

std::string encodeNavBake(std::uint64_t inputHash, const NavMeshData& data) {
    const std::string payload = encodePayload(data);
    Out o;
    o.s.reserve(kNavBakeHeaderSize + payload.size());
    // Header order is magic, version, input hash, payload size, checksum: 36 bytes in all,
    // matching kNavBakeHeaderSize and the reads in decodeNavBake.
    o.s.append(kMagic, sizeof kMagic);
    o.u32(kNavBakeVersion);
    o.u64(inputHash);
    o.u64(payload.size());
    o.u64(checksum(payload));
    o.s += payload;
    return std::move(o.s);
}

bool decodeNavPayload(std::string_view payload, NavMeshData& d, std::string* why) {
    In in{payload};
    // Decoded into a local, so d keeps its old contents on failure.
    NavMeshData r;
    r.cellSize = in.f32(), r.cellHeight = in.f32();
    r.boundsMin = in.vec(), r.boundsMax = in.vec();
    r.agentHeight = in.f32(), r.agentRadius = in.f32(), r.agentClimb = in.f32();
    r.gridWidth = in.i32(), r.gridHeight = in.i32(), r.vertsPerPoly = in.i32();
    // Widened to 64 bits so that the size computed from these 32-bit counts cannot wrap.
    const std::uint64_t nv = in.u32(), np = in.u32(), ndv = in.u32(), ndt = in.u32();
    if (!in.ok) return fail(why, "navigation data: the counts are cut short");
    if (r.vertsPerPoly < 3 || r.vertsPerPoly > DT_VERTS_PER_POLYGON)
        return fail(why, "navigation data: vertices per polygon out of range");
    const auto nvp = static_cast<std::uint64_t>(r.vertsPerPoly);
    // Sized before anything is allocated: the arrays must fill the rest exactly.
    const std::uint64_t need =
        nv * 3 * 2 + np * nvp * 2 * 2 + np * 2 + np + np * 4 * 4 + ndv * 3 * 4 + ndt * 4;
    // One triangle with 3 vertices, 3 vertices per polygon, 3 detail vertices and 1 detail
    // triangle needs 18 + 12 + 2 + 1 + 16 + 36 + 4 = 89 bytes. Since the sizes match, the reads
    // below cannot run out and ok is not tested again.
    if (need != in.left())
        return fail(why, "navigation data: the arrays are " + std::to_string(in.left()) +
                             " bytes, their counts need " + std::to_string(need));
    auto fill = [&](auto& v, std::uint64_t n, auto read) {
        v.resize(static_cast<std::size_t>(n));
        for (auto& x : v) x = read();
    };
    fill(r.verts, nv * 3, [&] { return in.u16(); });
    fill(r.polys, np * nvp * 2, [&] { return in.u16(); });
    fill(r.flags, np, [&] { return in.u16(); });
    fill(r.areas, np, [&] { return in.u8(); });
    fill(r.detailMeshes, np * 4, [&] { return in.u32(); });
    fill(r.detailVerts, ndv * 3, [&] { return in.f32(); });
    fill(r.detailTris, ndt * 4, [&] { return in.u8(); });
    // Matching sizes say nothing about the values, so check verifies the indices, ranges and
    // bounds before the data is accepted.
    if (!r.check(why)) return false;
    d = std::move(r);
    return true;
}

NavBakeStatus decodeNavBake(std::string_view bytes, std::uint64_t expectedHash, NavMeshData& data,
                            std::string* why) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return status(why, NavBakeStatus::NotABake, "not a baked navigation mesh");
    In in{bytes, sizeof kMagic};
    const std::uint32_t version = in.u32();
    const std::uint64_t hash = in.u64();
    const std::uint64_t size = in.u64();
    const std::uint64_t sum = in.u64();
    if (!in.ok) return status(why, NavBakeStatus::Truncated, "cut short in its header");
    // The version is tested before the other fields are used, as another format may give them
    // other meanings.
    if (version != kNavBakeVersion)
        return status(why, NavBakeStatus::WrongVersion,
                      "format version " + std::to_string(version) + ", this build reads " +
                          std::to_string(kNavBakeVersion));
    // Tested before the checksum, so a stale file is turned away without hashing its payload, and
    // one that is also damaged reports Stale.
    if (hash != expectedHash)
        return status(why, NavBakeStatus::Stale,
                      "stale: baked from other walkable boxes, obstacles or settings");
    if (size > kMaxPayload) return status(why, NavBakeStatus::Corrupt, "payload size out of range");
    // For a stated size of 89, 80 bytes left is Truncated and 90 is Corrupt; past both tests the
    // payload is exactly the rest of the file.
    if (in.left() < size)
        return status(why, NavBakeStatus::Truncated,
                      "truncated: " + std::to_string(in.left()) + " of " + std::to_string(size) +
                          " bytes of mesh data");
    if (in.left() > size)
        return status(why, NavBakeStatus::Corrupt, "bytes after the end of the mesh data");
    const std::string_view payload = bytes.substr(in.at);
    if (checksum(payload) != sum)
        return status(why, NavBakeStatus::Corrupt, "corrupt: the mesh data fails its checksum");
    std::string e;
    if (!decodeNavPayload(payload, data, &e))
        return status(why, NavBakeStatus::Corrupt, "corrupt: " + e);
    return NavBakeStatus::Loaded;
}

NavBakeStatus readNavBake(const std::string& path, std::uint64_t expectedHash, NavMeshData& data,
                          std::string* why) {
    std::error_code ec;
    // A directory, or a path that cannot be examined, also counts as Missing.
    if (!std::filesystem::is_regular_file(path, ec))
        return status(why, NavBakeStatus::Missing, "no baked mesh at " + path);
    std::ifstream f(path, std::ios::binary);
    std::string bytes;
    if (f) {
        const auto size = std::filesystem::file_size(path, ec);
        // The size limit applies before the buffer is allocated. An empty file passes and then
        // fails the magic test as NotABake.
        if (!ec && size <= kMaxPayload + kNavBakeHeaderSize) {
            bytes.resize(static_cast<std::size_t>(size));
            f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Catches a file that yields fewer bytes than its reported size; it ends up as
            // Unreadable below.
            if (f.gcount() != static_cast<std::streamsize>(bytes.size()))
                f.setstate(std::ios::failbit);
        } else if (!ec) {
            return status(why, NavBakeStatus::Corrupt, path + ": too large for a baked mesh");
        }
    }
    if (!f || ec) return status(why, NavBakeStatus::Unreadable, path + ": cannot be read");
    std::string e;
    const NavBakeStatus s = decodeNavBake(bytes, expectedHash, data, &e);
    // On success why is left untouched.
    if (s != NavBakeStatus::Loaded && why) *why = path + ": " + e;
    return s;
}

std::string writeNavBake(const std::string& path, std::uint64_t inputHash,
                         const NavMeshData& data) {
    // Refuses data that decodeNavPayload would reject on reading it back.
    if (std::string e; !data.check(&e)) return "not baked: " + e;
    const std::string bytes = encodeNavBake(inputHash, data);
    std::error_code ec;
    const std::filesystem::path p(path);
    // An error here is not tested: if the folder is missing, opening the temporary fails and
    // reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Beside the target, so the rename stays within one folder and readers never see a
    // half-written file under the final name.
    const std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may only fail to write at this point.
        f.close();
        if (!f) {
            std::filesystem::remove(tmp, ec);
            return "cannot write " + tmp;
        }
    }
    // A successful rename clears ec, so an earlier folder error does not carry over into the test.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "cannot write " + path;
    }
    return {};
}

void setNavBakeFolder(std::string f) {
    folder() = std::move(f);
}

// Returns a reference to the live setting, so a later setNavBakeFolder shows through it.
const std::string& navBakeFolder() {
    return folder();
}

std::string navBakeFileFor(std::string_view sceneFile) {
    if (folder().empty() || sceneFile.empty()) return {};
    // Directories are dropped: with the folder "bakes", "levels/game.json" gives "game.navbake"
    // inside "bakes".
    std::string stem = std::filesystem::path(sceneFile).filename().string();
    // The length test keeps a file named just ".json" from ending up with an empty stem.
    if (stem.size() > 5 && stem.ends_with(".json")) stem.resize(stem.size() - 5);
    return (std::filesystem::path(folder()) / (stem + ".navbake")).string();
}

}  // namespace runtime
