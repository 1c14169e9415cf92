// Baked navigation meshes: a build's data in a file of its own, headed by a hash of what the
// mesh was built from (the walkable and obstacle boxes the scene and its templates place, the
// build settings, the builder's version). A load whose inputs hash the same opens the baked
// mesh instead of building it; anything else builds live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Navigation.h"
#include "runtime/navigation/NavMesh.h"

namespace runtime {

// The newest bake format this build reads (and the only one: a bake is rebuilt, not migrated).
constexpr std::uint32_t kNavBakeVersion = 1;
// Magic, version, input hash, payload size, payload checksum.
constexpr std::size_t kNavBakeHeaderSize = 8 + 4 + 8 + 8 + 8;

std::uint64_t navInputHash(const std::vector<NavBox>& walkable,
                           const std::vector<NavBox>& obstacles,
                           const platform::NavBuildSettings& settings);

// The whole file: header and payload.
std::string encodeNavBake(std::uint64_t inputHash, const NavMeshData& data);

enum class NavBakeStatus : std::uint8_t {
    Loaded,
    Missing,       // no file
    Unreadable,    // the file is there but cannot be read
    NotABake,      // wrong magic
    WrongVersion,  // another format version
    Stale,         // built from other inputs
    Truncated,     // shorter than its header says
    Corrupt,       // checksum, extra bytes, or data that does not hold together
};

// Checks the header against the expected input hash, then the payload; `data` is filled
// only when Loaded. `why` says what was wrong otherwise.
NavBakeStatus decodeNavBake(std::string_view bytes, std::uint64_t expectedHash, NavMeshData& data,
                            std::string* why = nullptr);
// The payload alone (no header), decoded and checked.
bool decodeNavPayload(std::string_view payload, NavMeshData& data, std::string* why = nullptr);

// Reads the file (Missing / Unreadable when it cannot) and decodes it.
NavBakeStatus readNavBake(const std::string& path, std::uint64_t expectedHash, NavMeshData& data,
                          std::string* why = nullptr);
// Writes the file whole or not at all (a temporary beside it, renamed). Error message or empty.
std::string writeNavBake(const std::string& path, std::uint64_t inputHash, const NavMeshData& data);

// Where scenes' baked meshes are looked for: "<folder>/<scene>.navbake" for a scene of the
// build list named "<scene>.json". Empty: no bakes are looked for, every mesh is built live.
void setNavBakeFolder(std::string folder);
const std::string& navBakeFolder();
// The bake file of a build-list scene name ("game.json"), or empty when there is no folder.
std::string navBakeFileFor(std::string_view sceneFile);

}  // namespace runtime
