// Baked navigation meshes: written from a live build, opened at a scene's load when they
// match, refused with one line (and the mesh built live) when they do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/Navigation.h"
#include "runtime/core/Assets.h"
#include "runtime/navigation/NavBake.h"
#include "runtime/navigation/NavigationSystem.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using platform::NavigationAgent;
using platform::Vec3;
using runtime::NavBakeStatus;
using runtime::NavigationSystem;
using runtime::NavMeshData;

// A floor with a wall across it, a raised deck reached by a ramp, and two walkers.
constexpr const char* kScene = R"({"version": 1, "objects": [
  {"name": "Floor", "components": [{"type": "NavWalkable",
     "fields": {"center": [0, -0.5, 0], "size": [24, 1, 24]}}]},
  {"name": "Wall", "transform": {"position": [0, 1, 2]}, "components": [{"type": "NavObstacle",
     "fields": {"size": [2, 2, 14]}}]},
  {"name": "Deck", "transform": {"position": [8, 1, -8]}, "components": [{"type": "NavWalkable",
     "fields": {"center": [0, -0.5, 0], "size": [6, 1, 6]}}]},
  {"name": "Ramp", "transform": {"position": [8, 0.5, -3], "rotation": [12, 0, 0]},
     "components": [{"type": "NavWalkable", "fields": {"center": [0, -0.5, 0], "size": [3, 1, 6]}}]},
  {"id": "a", "name": "WalkerA", "transform": {"position": [-8, 0, 8]},
     "components": [{"type": "NavigationAgent", "fields": {"speed": 4}}]},
  {"id": "b", "name": "WalkerB", "transform": {"position": [-9, 0, -9]},
     "components": [{"type": "NavigationAgent", "fields": {"speed": 3}}]}
]})";

// A folder made for the running test and deleted with it. It must be created inside a test body,
// since gtest has no current test to name outside one.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() /
               ("sidelane-navbake-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name give the same path, so a run that died early may have left
        // files here. A leftover bake would make a load that should build live open it instead.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// The bake folder for one test, put back afterwards.
struct BakeFolder {
    // This initialiser runs before the constructor's body, so it holds the folder that was set
    // before the override. Without the restore, later tests would look for bakes in a deleted
    // folder.
    std::string old = runtime::navBakeFolder();
    explicit BakeFolder(const fs::path& p) { runtime::setNavBakeFolder(p.string()); }
    ~BakeFolder() { runtime::setNavBakeFolder(old); }
};

// Binary mode keeps the bytes exact where text mode would translate line ends. A file that can't
// be opened reads as an empty string, which then fails the comparison with the expected bytes.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
// The stream is a temporary, so it is flushed and closed at the end of the statement. The bytes
// are on disk before the next scene load looks for them.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The scene loaded as the build list's only scene, so its bake is looked for.
NavigationSystem& loadScene(testing_support::TestWorld& w, const std::string& text = kScene) {
    // The name in the build list and the name given to the load have to agree, and the bake is
    // then looked for as navtest.navbake in the bake folder. An empty string from the load means
    // it succeeded.
    w.world().scenes().setBuildList({"navtest.json"});
    EXPECT_EQ(w.world().scenes().loadTextNow(text, "navtest.json", 0), "");
    return *w.world().system<NavigationSystem>();
}

// The navigation lines of the log.
std::vector<std::string> navLines(const testing_support::TestWorld& w) {
    // The lines for a live build and for an opened bake both contain these words. A count of one
    // therefore shows that a load reported a single outcome, not a refusal followed by a second
    // message.
    std::vector<std::string> out;
    for (const std::string& l : w.logLines())
        if (l.find("Navigation mesh") != std::string::npos) out.push_back(l);
    return out;
}

// Where both walkers stand after walking: one onto the deck round the wall, one past it.
std::vector<Vec3> walkBoth(testing_support::TestWorld& w) {
    auto* a = w.byId("a")->getComponent<NavigationAgent>();
    auto* b = w.byId("b")->getComponent<NavigationAgent>();
    EXPECT_TRUE(a->setDestination({8, 1, -8}));
    EXPECT_TRUE(b->setDestination({9, 0, 9}));
    std::vector<Vec3> at;
    // Ten seconds of game time at 60 frames a second. A sample is taken at frames 99, 199 and so
    // on up to 599, six in all, so two runs are compared along the way and not just at the end.
    for (int i = 0; i < 600; ++i) {
        w.frame(1.0f / 60);
        // Both pushes belong to the one if, joined by the comma. The result alternates a, b, a, b
        // and has 12 entries, so the entry before the last is where walker a ended.
        if (i % 100 == 99)
            at.push_back(a->transform().position()), at.push_back(b->transform().position());
    }
    return at;
}

// Loads the same scene twice: first with an empty bake folder, which forces a live build that is
// then written out, and again with that file in place. The bytes of the mesh and the walked
// positions must agree between the two.
TEST(NavBake, ABakedMeshIsTheLiveMeshAndAgentsWalkItTheSame) {
    TempFolder tmp;
    // Declared after the temporary folder and so destroyed before it: the old bake setting is back
    // before the directory goes away.
    BakeFolder folder(tmp.path);
    std::string liveBytes;
    std::vector<Vec3> liveWalk;
    {
        testing_support::TestWorld w;
        NavigationSystem& nav = loadScene(w);
        ASSERT_FALSE(nav.meshBaked());
        ASSERT_GT(nav.mesh().stats().polygons, 1);
        EXPECT_TRUE(w.logged("Navigation mesh built live: no baked mesh at"));
        // The hash of the build's input is stored beside the mesh. A later load compares it with
        // the hash of its own scene to tell a fitting bake from a stale one.
        ASSERT_EQ(runtime::writeNavBake(runtime::navBakeFileFor("navtest.json"), nav.inputHash(),
                                        nav.mesh().data()),
                  "");
        // Encoded while this world still exists, because the mesh belongs to its navigation system
        // and goes with it at the end of the block.
        liveBytes = runtime::encodeNavBake(nav.inputHash(), nav.mesh().data());
        liveWalk = walkBoth(w);
    }
    EXPECT_EQ(readAll(tmp.path / "navtest.navbake"), liveBytes);

    testing_support::TestWorld w;
    NavigationSystem& nav = loadScene(w);
    ASSERT_TRUE(nav.meshBaked());
    EXPECT_TRUE(w.logged("Navigation mesh opened baked from"));
    // Encoding the opened mesh again must give the file's own bytes, so nothing is lost or rounded
    // between writing and reading. The hash is part of the bytes and is compared too.
    EXPECT_EQ(runtime::encodeNavBake(nav.inputHash(), nav.mesh().data()), liveBytes);
    const std::vector<Vec3> bakedWalk = walkBoth(w);
    // Must stop the test on a mismatch, as the loop below indexes both lists by the length of one.
    ASSERT_EQ(bakedWalk.size(), liveWalk.size());
    for (std::size_t i = 0; i < liveWalk.size(); ++i) {
        SCOPED_TRACE(i);
        // Exact comparison on purpose: the same mesh data and the same steps should give the same
        // floats. A tolerance would hide small differences between the live and the opened mesh.
        EXPECT_EQ(bakedWalk[i].x, liveWalk[i].x);
        EXPECT_EQ(bakedWalk[i].y, liveWalk[i].y);
        EXPECT_EQ(bakedWalk[i].z, liveWalk[i].z);
    }
    // The walker bound for the deck got there, up the ramp and round the wall.
    EXPECT_NEAR(bakedWalk[bakedWalk.size() - 2].y, 1.0f, 0.2f);
}

// A damaged copy of a good bake: the bytes changed, the line expected, the level of that line.
struct BadBake {
    const char* name;
    // Gets its own copy of the good bytes and returns what to put in the file. An empty result
    // stands for no file at all.
    std::string (*damage)(std::string good);
    const char* line;
    // A missing bake is the one case in the table that is logged without a warning; a file that is
    // there but can't be used is logged with one.
    bool warning;
};

// Reads the input hash out of an encoded bake: eight bytes from offset 12, lowest byte first.
// Bytes 0x34, 0x12 followed by zeros give 0x1234. The cast to unsigned char matters, since a
// negative char would be sign-extended and set all the higher bits. The string must hold at least
// 20 bytes.
std::uint64_t hashOf(const std::string& good) {
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < 8; ++i)
        hash |= static_cast<std::uint64_t>(static_cast<unsigned char>(good[12 + i])) << (8 * i);
    return hash;
}
// Passes the file's own hash as the expected one, so the bake can't be refused as stale and the
// caller gets the mesh data to damage.
NavMeshData dataOf(const std::string& good) {
    NavMeshData d;
    EXPECT_EQ(runtime::decodeNavBake(good, hashOf(good), d), NavBakeStatus::Loaded);
    return d;
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in the
// struct. The expected text differs from case to case, so a bake refused for the wrong reason
// fails the test.
const BadBake kBadBakes[] = {
    {"missing", [](std::string) { return std::string(); }, "no baked mesh at", false},
    {"a file of one byte", [](std::string) { return std::string(" "); },
     "not a baked navigation mesh", true},
    {"another kind of file", [](std::string) { return std::string("{\"version\": 1}"); },
     "not a baked navigation mesh", true},
    {"cut in its header", [](std::string g) { return g.substr(0, 20); }, "cut short in its header",
     true},
    {"cut in its data", [](std::string g) { return g.substr(0, g.size() - 7); },
     "truncated:", true},
    {"bytes after the data", [](std::string g) { return g + "x"; }, "bytes after the end", true},
    {"another format version",
     [](std::string g) {
         // Offset 8 holds the low byte of the format version. The expected line spells out 2 and
         // 1, so it has to be edited whenever kNavBakeVersion is raised.
         g[8] = static_cast<char>(runtime::kNavBakeVersion + 1);
         return g;
     },
     "format version 2, this build reads 1", true},
    {"a flipped byte in the data",
     [](std::string g) {
         // Flipping one bit by xor changes the byte whatever its value was, which storing a fixed
         // value would not guarantee.
         g[g.size() / 2] = static_cast<char>(g[g.size() / 2] ^ 0x10);
         return g;
     },
     "fails its checksum", true},
    {"a polygon naming a vertex that is not there (checksum good)",
     [](std::string g) {
         // The damage is done to the decoded data, which is then encoded again with a matching
         // checksum and hash. That leaves the check of the mesh itself as the one that has to
         // refuse it.
         NavMeshData d = dataOf(g);
         // One past the last vertex, as each vertex takes three values: 60 values are 20 vertices,
         // numbered 0 to 19, and this writes 20.
         d.polys[0] = static_cast<std::uint16_t>(d.verts.size() / 3);
         return runtime::encodeNavBake(hashOf(g), d);
     },
     "names a missing vertex", true},
};

TEST(NavBake, AStaleOrDamagedBakeIsRefusedWithOneLineAndTheMeshIsBuiltLive) {
    TempFolder tmp;
    BakeFolder folder(tmp.path);
    const fs::path file = tmp.path / "navtest.navbake";
    std::string good;
    std::string liveData;
    {
        testing_support::TestWorld w;
        NavigationSystem& nav = loadScene(w);
        good = runtime::encodeNavBake(nav.inputHash(), nav.mesh().data());
        // Encoded with a hash of 0 so that meshes can be compared by their data alone, even when
        // they come from scenes with different input hashes.
        liveData = runtime::encodeNavBake(0, nav.mesh().data());
    }
    for (const BadBake& c : kBadBakes) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote. The missing case writes nothing and would otherwise
        // find an old file; removing a file that isn't there is no error.
        fs::remove(file);
        if (std::string bytes = c.damage(good); !bytes.empty()) writeAll(file, bytes);
        testing_support::TestWorld w;
        NavigationSystem& nav = loadScene(w);
        EXPECT_FALSE(nav.meshBaked());
        // After a refusal the mesh must equal the one built with no bake present, so no part of
        // the refused file has leaked into it.
        EXPECT_EQ(runtime::encodeNavBake(0, nav.mesh().data()), liveData);
        const std::vector<std::string> lines = navLines(w);
        // Checked with ASSERT because the lines below read the first entry, which doesn't exist if
        // nothing was logged.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(w.logLines());
        EXPECT_NE(lines[0].find("Navigation mesh built live: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("WARNING") != std::string::npos, c.warning) << lines[0];
    }

    // Stale: the bake is good, but the scene has moved on (the deck moved a metre).
    writeAll(file, good);
    std::string moved = kScene;
    // The text replaced is 10 characters long and first occurs as the deck's position. If the
    // scene text changes so that it isn't found, replace throws instead of quietly testing an
    // unmoved deck.
    moved.replace(moved.find("[8, 1, -8]"), 10, "[8, 1, -7]");
    testing_support::TestWorld w;
    NavigationSystem& nav = loadScene(w, moved);
    EXPECT_FALSE(nav.meshBaked());
    const std::vector<std::string> lines = navLines(w);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("stale: baked from other walkable boxes"), std::string::npos)
        << lines[0];
    // Both sides carry hash 0, so the difference lies in the mesh and not just in the input hash.
    EXPECT_NE(runtime::encodeNavBake(0, nav.mesh().data()), liveData);  // built from the new deck
}

// Data that would send the packing or the queries outside their arrays is refused.
TEST(NavBake, DataThatDoesNotHoldTogetherIsRefused) {
    testing_support::TestWorld w;
    const NavMeshData good = loadScene(w).mesh().data();
    // The undamaged data has to pass first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(good.check());
    struct Case {
        const char* name;
        void (*damage)(NavMeshData&);
        const char* error;
    };
    const Case cases[] = {
        {"a neighbour that is not there",
         [](NavMeshData& d) {
             // Each polygon takes twice vertsPerPoly entries, its corners first and then its
             // neighbours, so this is the first neighbour of polygon 0. The polygon count is one
             // past the last valid number.
             d.polys[static_cast<std::size_t>(d.vertsPerPoly)] =
                 static_cast<std::uint16_t>(d.polygonCount());
         },
         "names a missing neighbour"},
        {"a polygon of two corners",
         [](NavMeshData& d) {
             // 0xffff marks an unused slot. Clearing every corner from the third on, with the
             // neighbour slots that go with them, leaves polygon 0 with two corners.
             for (int j = 2; j < d.vertsPerPoly; ++j) {
                 d.polys[static_cast<std::size_t>(j)] = 0xffff;
                 d.polys[static_cast<std::size_t>(d.vertsPerPoly + j)] = 0xffff;
             }
         },
         "under three corners"},
        {"a detail mesh past the detail vertices",
         [](NavMeshData& d) {
             // The first entry of a polygon's detail record is where its detail vertices start.
             // Setting it to the total count places even its first vertex past the end.
             d.detailMeshes[0] = static_cast<std::uint32_t>(d.detailVerts.size() / 3);
         },
         "detail mesh out of range"},
        {"a detail triangle naming a vertex past its mesh",
         [](NavMeshData& d) { d.detailTris[d.detailMeshes[2] * 4] = 250; },
         "detail triangle out of range"},
        {"a detail triangle with a corner twice",
         [](NavMeshData& d) {
             // The third entry of the record is the polygon's first triangle. A triangle takes
             // four bytes, three corners and then flags, hence the factor of four.
             std::uint8_t* t = &d.detailTris[d.detailMeshes[2] * 4];
             t[1] = t[0];
         },
         "degenerate detail triangle"},
        {"a polygon whose detail triangles flag no border edge",
         [](NavMeshData& d) {
             // The fourth entry is the number of triangles. The flags of all of them are cleared,
             // since a single one left with a border edge would satisfy the check.
             for (std::uint32_t t = 0; t < d.detailMeshes[3]; ++t)
                 d.detailTris[(d.detailMeshes[2] + t) * 4 + 3] = 0;
         },
         "no detail edge on its border"},
        {"a corner far outside the bounds", [](NavMeshData& d) { d.verts[0] = 0xfffe; },
         "a vertex lies outside the bounds"},
        {"a detail vertex that is not a number",
         [](NavMeshData& d) { d.detailVerts[1] = std::numeric_limits<float>::quiet_NaN(); },
         "detail vertex lies outside"},
        {"bounds of no width", [](NavMeshData& d) { d.boundsMax.x = d.boundsMin.x; },
         "bounds out of range"},
        {"bounds too wide for the cell size",
         [](NavMeshData& d) { d.boundsMax.x = d.boundsMin.x + 2e4f; },
         "bounds too large for the cell size"},
        {"seven corners a polygon", [](NavMeshData& d) { d.vertsPerPoly = 7; },
         "vertices per polygon out of range"},
        {"a polygon without detail triangles", [](NavMeshData& d) { d.detailMeshes[3] = 0; },
         "detail mesh out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that damage doesn't add up and hide which check answered.
        NavMeshData d = good;
        c.damage(d);
        std::string e;
        EXPECT_FALSE(d.check(&e));
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
        runtime::NavMesh m;
        EXPECT_FALSE(m.load(d));
        EXPECT_TRUE(m.empty());
        // Through the file format as well: refused the same, nothing opened.
        NavMeshData out;
        // The hash 7 is written and expected alike, so the file is not stale, and its checksum is
        // computed from the damaged data. What remains to refuse is the content.
        EXPECT_EQ(runtime::decodeNavBake(runtime::encodeNavBake(7, d), 7, out, &e),
                  NavBakeStatus::Corrupt);
        EXPECT_NE(e.find(c.error), std::string::npos) << e;
    }
}

// The game scene as the game loads it: its bake opens in place of the build and answers the
// same paths across the whole lane.
TEST(NavBake, TheGameSceneOpensItsBakeAndFindsTheSamePaths) {
    TempFolder tmp;
    BakeFolder folder(tmp.path);
    // The return type is written out because a plain auto would drop the reference and return a
    // copy.
    auto load = [](testing_support::TestWorld& w) -> NavigationSystem& {
        EXPECT_EQ(w.world().scenes().loadBuildList(runtime::Assets::resolve("scenes/build.json")),
                  "");
        EXPECT_EQ(w.world().scenes().loadNow(2), "");
        return *w.world().system<NavigationSystem>();
    };
    // Paths from every polygon's middle to every other's, over the whole lane.
    auto paths = [](const NavMeshData& d) {
        std::vector<Vec3> middles;
        const auto nvp = static_cast<std::size_t>(d.vertsPerPoly);
        for (std::size_t i = 0; i < static_cast<std::size_t>(d.polygonCount()); ++i) {
            Vec3 m{};
            int n = 0;
            // Corners fill the slots from the front, so the first 0xffff ends the polygon. The
            // count n is what the sum is divided by; it is at least three for data that passes the
            // check.
            for (std::size_t j = 0; j < nvp && d.polys[i * nvp * 2 + j] != 0xffff; ++j, ++n) {
                // Vertices are whole cell numbers counted from the lower bound. With a cell size
                // of 0.25, a value of 40 lies 10 m from boundsMin.
                const std::uint16_t* v = &d.verts[d.polys[i * nvp * 2 + j] * 3u];
                m = m + Vec3{d.boundsMin.x + v[0] * d.cellSize, d.boundsMin.y + v[1] * d.cellHeight,
                             d.boundsMin.z + v[2] * d.cellSize};
            }
            middles.push_back(m / static_cast<float>(n));
        }
        std::vector<Vec3> corners;
        for (const Vec3& from : middles)
            for (const Vec3& to : middles) {
                platform::NavPath p;
                // The query names neither mesh nor world, so it must be made while the scene in
                // question is loaded. The data passed in supplies just the start and end points.
                const bool found = platform::Navigation::calculatePath(from, to, p);
                // Each path begins with an entry holding found, status and the number of corners,
                // followed by the corners. Two paths that differ in length or outcome thus can't
                // look alike.
                corners.push_back({found ? 1.0f : 0.0f, static_cast<float>(p.status),
                                   static_cast<float>(p.corners.size())});
                corners.insert(corners.end(), p.corners.begin(), p.corners.end());
            }
        return corners;
    };
    std::string liveBytes;
    std::vector<Vec3> livePaths;
    {
        testing_support::TestWorld w;
        NavigationSystem& nav = load(w);
        ASSERT_FALSE(nav.meshBaked());
        ASSERT_GT(nav.mesh().stats().polygons, 10);
        // The name must be that of the scene loaded by index 2, or the second load would find no
        // bake under its own name.
        ASSERT_EQ(runtime::writeNavBake(runtime::navBakeFileFor("game.json"), nav.inputHash(),
                                        nav.mesh().data()),
                  "");
        liveBytes = runtime::encodeNavBake(nav.inputHash(), nav.mesh().data());
        livePaths = paths(nav.mesh().data());
    }
    // Guards against a hollow pass, where two nearly empty lists would agree.
    ASSERT_GT(livePaths.size(), 1000u);
    testing_support::TestWorld w;
    NavigationSystem& nav = load(w);
    ASSERT_TRUE(nav.meshBaked());
    EXPECT_EQ(runtime::encodeNavBake(nav.inputHash(), nav.mesh().data()), liveBytes);
    const std::vector<Vec3> bakedPaths = paths(nav.mesh().data());
    ASSERT_EQ(bakedPaths.size(), livePaths.size());
    for (std::size_t i = 0; i < livePaths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bakedPaths[i].x, livePaths[i].x);
        EXPECT_EQ(bakedPaths[i].y, livePaths[i].y);
        EXPECT_EQ(bakedPaths[i].z, livePaths[i].z);
    }
}

}  // namespace
