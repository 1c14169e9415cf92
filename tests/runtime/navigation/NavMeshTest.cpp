// The mesh builder and the path follower on their own, without a world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/navigation/NavMesh.h"
#include "runtime/navigation/PathFollower.h"

namespace {

using platform::NavBuildSettings;
using platform::NavPathStatus;
using platform::Vec3;
using runtime::NavBox;
using runtime::NavMesh;

// How far a query looks from its point along each axis: half a metre sideways and two metres up
// and down. The wide one is for path ends, where the target may lie well off the mesh.
const Vec3 kNear{0.5f, 2.0f, 0.5f};
const Vec3 kWide{10, 10, 10};

// A slab whose top face is at y = 0.
NavBox floorBox(float cx, float cz, float sx, float sz) {
    // One metre thick with its centre half a metre down, so it reaches from -1 to 0.
    return NavBox::aligned({cx, -0.5f, cz}, {sx, 1, sz});
}

// A box turned about the y axis by `yaw` degrees, or tilted about x by `pitch` degrees.
NavBox turnedBox(Vec3 c, Vec3 size, float yaw, float pitch) {
    // The corners are laid out around the origin first, so the box turns about its own centre. The
    // centre is added last; adding it earlier would swing the box around the world's origin.
    NavBox b = NavBox::aligned({0, 0, 0}, size);
    const float cy = std::cos(yaw * platform::kDeg2Rad), sy = std::sin(yaw * platform::kDeg2Rad);
    const float cp = std::cos(pitch * platform::kDeg2Rad),
                sp = std::sin(pitch * platform::kDeg2Rad);
    for (Vec3& p : b.corners) {
        // Kept in a separate value because the new y and z both need the old ones.
        const Vec3 t{p.x, p.y * cp - p.z * sp, p.y * sp + p.z * cp};             // pitch about x
        // At a yaw of 90 the cosine is 0 and the sine 1, so a corner at x 10, z 1 goes to x 1, z
        // -10: what was long in x becomes long in z.
        p = {t.x * cy + t.z * sy + c.x, t.y + c.y, -t.x * sy + t.z * cy + c.z};  // yaw about y
    }
    return b;
}

// Start is taken by value and moved along as the running point. The first leg from start to the
// first corner is counted, and an empty path has length 0.
float pathLength(Vec3 start, const std::vector<Vec3>& corners) {
    float d = 0;
    for (const Vec3& c : corners) {
        d += Vec3::distance(start, c);
        start = c;
    }
    return d;
}

struct Built {
    NavMesh mesh;
    std::string error;
    bool ok = false;
    Built(const std::vector<NavBox>& walk, const std::vector<NavBox>& obst,
          NavBuildSettings s = {}) {
        // Runs after the member initialisers, so the false given to ok doesn't overwrite the
        // result. A failed build leaves its message in error for the tests to print.
        ok = mesh.build(walk, obst, s, &error);
    }
};

NavMesh::PolyRef startOn(const NavMesh& m, Vec3 p, Vec3& on) {
    NavMesh::PolyRef ref = 0;
    // EXPECT rather than ASSERT, as a gtest ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(m.nearest(p, kNear, on, &ref)) << "no mesh near " << p.x << "," << p.z;
    return ref;
}

TEST(NavMeshBuild, FloorKeepsAgentRadiusFromItsEdges) {
    Built b({floorBox(0, 0, 20, 20)}, {});
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_FALSE(b.mesh.empty());
    Vec3 on{};
    ASSERT_TRUE(b.mesh.nearest({0, 1, 0}, kNear, on));
    EXPECT_NEAR(on.y, 0.0f, 0.01f);
    // The edge is eroded by the agent radius (0.5), up to a cell of rounding.
    ASSERT_TRUE(b.mesh.nearest({9.9f, 0, 0}, kNear, on));
    // The floor ends at x = 10, so the mesh should end at 9.5. The probe at 9.9 lies in the eroded
    // rim and must be pulled inwards; answers from 9.15 to 9.66 pass.
    EXPECT_LT(on.x, 9.5f + 0.16f);
    EXPECT_GT(on.x, 9.5f - 0.35f);
}

TEST(NavMeshBuild, FloorsComeOutAtTheirHeight) {
    // Within half a cell height (0.05) of the box's top, whatever the height.
    for (float top : {1.0f, 2.37f, -3.2f, 12.04f}) {
        // The box is half a metre thick, so its centre sits a quarter below the wanted top.
        // Heights such as 2.37 fall between cell layers and bring out the rounding.
        Built b({NavBox::aligned({3, top - 0.25f, -2}, {8, 0.5f, 8})}, {});
        ASSERT_TRUE(b.ok) << b.error;
        Vec3 on{};
        ASSERT_TRUE(b.mesh.nearest({3, top + 0.5f, -2}, kNear, on)) << top;
        // The extra thousandth over half a cell leaves room for float rounding.
        EXPECT_NEAR(on.y, top, 0.051f) << top;
    }
}

TEST(NavMeshBuild, ObstacleIsCarvedAndPathsGoAroundIt) {
    // A wall across the middle with gaps at both ends.
    Built b({floorBox(0, 0, 20, 20)}, {NavBox::aligned({0, 1, 0}, {2, 2, 14})});
    ASSERT_TRUE(b.ok) << b.error;
    Vec3 on{};
    // The wall covers x from -1 to 1, so the search box of half a metre lies wholly within it.
    // Anything found here would be mesh inside the wall.
    EXPECT_FALSE(b.mesh.nearest({0, 0, 0}, {0.5f, 1, 0.5f}, on)) << "obstacle area not carved";

    Vec3 start{};
    const auto ref = startOn(b.mesh, {-6, 0, 0}, start);
    std::vector<Vec3> corners;
    const auto r = b.mesh.findPath(ref, start, {6, 0, 0}, kWide, corners, 32);
    EXPECT_EQ(r.status, NavPathStatus::Complete);
    ASSERT_GE(corners.size(), 2u);
    EXPECT_NEAR(corners.back().x, 6.0f, 0.01f);
    EXPECT_NEAR(corners.back().z, 0.0f, 0.01f);
    // Around the wall's end (z beyond 7 + radius) rather than through it.
    float far = 0;
    for (const Vec3& c : corners) far = std::max(far, std::fabs(c.z));
    // The wall ends at z = 7 and the agent's radius adds 0.5, so the turn should come near 7.5.
    // The limit of 7.4 allows for rounding to cells.
    EXPECT_GT(far, 7.4f);
    // Two straight legs, from x = -6 to the turn at z = 7.5 and on to x = 6, are about 9.6 m each,
    // 19.2 together. Half a metre is allowed off that; a path straight through the wall would be
    // 12.
    EXPECT_GT(pathLength(start, corners), 2 * std::hypot(6.0f, 7.5f) - 0.5f);
}

TEST(NavMeshBuild, UnreachableIslandGivesPartialPathToTheNearestEdge) {
    // The floors reach from -5 to 5 and from 9 to 15 in x, which leaves a gap of four metres
    // between them.
    Built b({floorBox(0, 0, 10, 10), floorBox(12, 0, 6, 6)}, {});
    ASSERT_TRUE(b.ok) << b.error;
    Vec3 start{};
    const auto ref = startOn(b.mesh, {-3, 0, 0}, start);
    std::vector<Vec3> corners;
    const auto r = b.mesh.findPath(ref, start, {12, 0, 0}, kWide, corners, 32);
    EXPECT_EQ(r.status, NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    // The near floor's edge facing the island (x = 5 less the radius).
    EXPECT_NEAR(r.end.x, 4.5f, 0.3f);
    EXPECT_NEAR(r.end.z, 0.0f, 0.3f);
    // The reported end must be where the corners lead, not the destination that was asked for.
    EXPECT_NEAR(corners.back().x, r.end.x, 1e-4f);
}

TEST(NavMeshBuild, SlopesAndTurnsOfBoxes) {
    struct Case {
        const char* what;
        NavBox box;
        Vec3 probe;
        bool walkable;
    };
    // The strip is 20 by 2, so after a quarter turn it covers z from -10 to 10 but x just from -1
    // to 1. The ramps of 20 and 60 degrees lie on either side of the default slope limit.
    const Case cases[] = {
        {"turned a quarter, it runs along z",
         turnedBox({0, -0.5f, 0}, {20, 1, 2}, 90, 0),
         {0, 0, 8},
         true},
        {"turned a quarter, nothing along x",
         turnedBox({0, -0.5f, 0}, {20, 1, 2}, 90, 0),
         {8, 0, 0},
         false},
        {"gentle ramp", turnedBox({0, 0, 0}, {6, 0.2f, 10}, 0, 20), {0, 0, 0}, true},
        {"too steep", turnedBox({0, 0, 0}, {6, 0.2f, 10}, 0, 60), {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Built b({c.box}, {});
        // The build succeeds even for the slope that is too steep: a box nobody can walk on gives
        // no mesh there, but it is not an error.
        ASSERT_TRUE(b.ok) << c.what << ": " << b.error;
        Vec3 on{};
        EXPECT_EQ(b.mesh.nearest(c.probe, {0.3f, 4, 0.3f}, on), c.walkable) << c.what;
    }
}

TEST(NavMeshBuild, BadInputIsAnErrorNotACrash) {
    NavBuildSettings zeroCell;
    zeroCell.cellSize = 0;
    NavBuildSettings steep;
    steep.agentSlope = 95;
    NavBox nan = floorBox(0, 0, 4, 4);
    // One bad corner out of eight has to be enough to refuse the whole build.
    nan.corners[3].x = std::nanf("");
    struct Case {
        const char* what;
        std::vector<NavBox> walk;
        NavBuildSettings settings;
        const char* message;
    };
    // The last three are all finite numbers. A floor of 100000 m is refused for its size, while
    // values around 1e30 are refused earlier with another message, whether they are a position or
    // a size.
    const Case cases[] = {
        {"zero cell size", {floorBox(0, 0, 4, 4)}, zeroCell, "settings"},
        {"slope over 90", {floorBox(0, 0, 4, 4)}, steep, "settings"},
        {"non-finite corner", {nan}, {}, "non-finite"},
        {"far too large", {floorBox(0, 0, 100000, 100000)}, {}, "too large"},
        {"far off", {floorBox(1e30f, 0, 4, 4)}, {}, "beyond"},
        {"unbounded size", {floorBox(0, 0, 1e30f, 1e30f)}, {}, "beyond"},
    };
    for (const Case& c : cases) {
        Built b(c.walk, {}, c.settings);
        EXPECT_FALSE(b.ok) << c.what;
        EXPECT_NE(b.error.find(c.message), std::string::npos) << c.what << ": " << b.error;
        // A failed build must leave an empty mesh, so later queries answer nothing instead of
        // reading half-built data.
        EXPECT_TRUE(b.mesh.empty()) << c.what;
    }
    // A box of no size is no floor (and once crashed the rasterizer on an empty grid).
    Built flat({NavBox::aligned({1, 1, 1}, {0, 0, 0})}, {});
    EXPECT_TRUE(flat.ok) << flat.error;
    EXPECT_TRUE(flat.mesh.empty());
    // Nothing walkable is not an error, just no mesh, and queries answer "nothing".
    Built none({}, {});
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.mesh.empty());
    Vec3 on{};
    EXPECT_FALSE(none.mesh.nearest({0, 0, 0}, kWide, on));
    std::vector<Vec3> corners;
    // The polygon reference 1 is made up. With no mesh behind it, the call has to answer Invalid
    // without looking the polygon up.
    EXPECT_EQ(none.mesh.findPath(1, {}, {1, 0, 0}, kWide, corners, 8).status,
              NavPathStatus::Invalid);
}

TEST(NavMeshBuild, RebuildInvalidatesOldPolygons) {
    NavMesh m;
    ASSERT_TRUE(m.build({floorBox(0, 0, 10, 10)}, {}, {}));
    Vec3 on{};
    NavMesh::PolyRef ref = 0;
    ASSERT_TRUE(m.nearest({0, 0, 0}, kNear, on, &ref));
    // The version changes with a rebuild, so code that keeps a polygon reference can compare
    // versions to learn that its reference belongs to an older mesh.
    const auto v = m.version();
    // The new floor covers x from 35 to 45, so the origin must be empty afterwards: a rebuild
    // replaces the old mesh and doesn't add to it.
    ASSERT_TRUE(m.build({floorBox(40, 0, 10, 10)}, {}, {}));
    EXPECT_NE(m.version(), v);
    EXPECT_FALSE(m.nearest({0, 0, 0}, kNear, on));
    EXPECT_TRUE(m.nearest({40, 0, 0}, kNear, on));
}

// --- following a path ---------------------------------------------------------------------

struct Walk {
    Vec3 pos;
    float speed = 0;
    float maxSpeed = 0;
    float remaining = 0;
    bool arrived = false;
    bool passedEnd = false;
    int frames = 0;
};

// Walks a path by calling followPath once a frame and handing its position, corner and speed back
// in on the next call, since the caller has to carry that state. The list of corners must not be
// empty. It ends at a standstill on arrival or after maxFrames.
Walk follow(Vec3 start, const std::vector<Vec3>& corners, const runtime::FollowParams& p,
            int maxFrames, float dt = 1.0f / 60) {
    Walk r;
    r.pos = start;
    int corner = 0;
    const Vec3 end = corners.back();
    const float total = runtime::remainingAlong(start, corners, 0);
    for (; r.frames < maxFrames; ++r.frames) {
        const auto s = runtime::followPath(r.pos, corners, corner, r.speed, p, dt);
        r.pos = s.position;
        corner = s.corner;
        r.speed = s.speed;
        r.maxSpeed = std::max(r.maxSpeed, s.speed);
        r.remaining = s.remaining;
        r.arrived = s.arrived;
        if (s.remaining > total + 1e-3f) r.passedEnd = true;
        // Arrival alone doesn't end the walk. Without braking the walker can be inside the
        // stopping distance and still moving, and the tests want the place where it came to rest.
        if (s.arrived && s.speed == 0) break;
    }
    (void)end;
    return r;
}

TEST(PathFollower, StopsWithinTheStoppingDistance) {
    // The legs are 5, 5 and about 7.07 m, 17.07 in all. At 4 m/s that takes under five seconds,
    // well within the 20 seconds allowed below.
    const std::vector<Vec3> corners{{5, 0, 0}, {5, 0, 5}, {0, 0, 10}};
    struct Case {
        float stopping;
        bool braking;
        float minLeft, maxLeft;
    };
    const Case cases[] = {
        {0, true, 0, 1e-3f},
        // Halts 1 cm inside, so that "within the stopping distance" holds for callers.
        {1.5f, true, 1.49f - 1e-3f, 1.49f + 1e-3f},
        {0, false, 0, 1e-3f},
        // Without braking it runs into the stopping distance and halts there or beyond.
        {1.5f, false, 0, 1.5f},
    };
    for (const Case& c : cases) {
        runtime::FollowParams p;
        p.speed = 4;
        p.acceleration = 8;
        p.stoppingDistance = c.stopping;
        p.autoBraking = c.braking;
        const Walk r = follow({0, 0, 0}, corners, p, 60 * 20);
        SCOPED_TRACE(::testing::Message() << "stop " << c.stopping << " braking " << c.braking);
        EXPECT_TRUE(r.arrived);
        EXPECT_EQ(r.speed, 0.0f);
        EXPECT_GE(r.remaining, c.minLeft);
        EXPECT_LE(r.remaining, c.maxLeft);
        EXPECT_LE(r.maxSpeed, 4.0f);
        // The top speed must be reached as well as kept to. From rest at 8 m/s² it takes one metre
        // to get to 4 m/s, so the path is long enough.
        EXPECT_GT(r.maxSpeed, 3.9f);
    }
}

TEST(PathFollower, AcceleratesAndBrakesAtTheGivenRate) {
    const std::vector<Vec3> corners{{20, 0, 0}};
    runtime::FollowParams p;
    p.speed = 6;
    p.acceleration = 3;
    const float dt = 0.1f;
    // The speed is raised first and the step is taken with the new speed: 3 × 0.1 gives 0.3 m/s,
    // and 0.3 × 0.1 moves it 0.03 m. Using the old speed would give no movement in the first step.
    auto s = runtime::followPath({0, 0, 0}, corners, 0, 0, p, dt);
    EXPECT_NEAR(s.speed, 0.3f, 1e-5f);
    EXPECT_NEAR(s.position.x, 0.03f, 1e-5f);
    // Told to stop at full speed, it halts after v^2 / 2a = 6 m, not at once.
    p.stopped = true;
    Vec3 at{0, 0, 0};
    float v = 6;
    // Losing 0.3 m/s a step, it stops after about 20 steps. The limit of 100 keeps a walker that
    // doesn't stop from hanging the test.
    for (int i = 0; i < 100 && v > 0; ++i) {
        s = runtime::followPath(at, corners, 0, v, p, dt);
        at = s.position;
        v = s.speed;
    }
    EXPECT_EQ(v, 0.0f);
    // In steps of 0.1 s the speeds run 5.7, 5.4 and so on down to 0.3, which adds up to 5.7 m. The
    // tolerance covers that shortfall of 0.3 against the exact 6 m.
    EXPECT_NEAR(at.x, 6.0f, 0.35f);
}

TEST(PathFollower, NonsenseSettingsDoNotMoveIt) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float speed, acceleration, stopping;
    };
    // Not a number, infinite and negative values, each from a standstill. A NaN let into the
    // position would stay there, as every later sum with it is NaN too.
    for (const Case c :
         {Case{nan, 8, 0}, Case{4, nan, 0}, Case{inf, inf, 0}, Case{-3, 8, 0}, Case{4, -8, 0}}) {
        runtime::FollowParams p;
        p.speed = c.speed;
        p.acceleration = c.acceleration;
        p.stoppingDistance = c.stopping;
        const auto s = runtime::followPath({0, 0, 0}, {{5, 0, 0}}, 0, 0, p, 0.1f);
        EXPECT_EQ(s.position, Vec3(0, 0, 0)) << c.speed << " " << c.acceleration;
        EXPECT_EQ(s.speed, 0.0f);
    }
    // A NaN stopping distance counts as none.
    runtime::FollowParams p;
    p.stoppingDistance = nan;
    // The speed and acceleration are the defaults here, with 600 frames or ten seconds to cover
    // two metres.
    const Walk w = follow({0, 0, 0}, {{2, 0, 0}}, p, 600);
    EXPECT_TRUE(w.arrived);
    EXPECT_NEAR(w.pos.x, 2.0f, 1e-4f);
}

TEST(PathFollower, NoPathOrNoTimeMovesNothing) {
    runtime::FollowParams p;
    // An empty path counts as arrived, so a caller waiting for arrival doesn't wait forever. The
    // speed of 2 passed in must not carry the walker on.
    const auto none = runtime::followPath({1, 0, 1}, {}, 0, 2, p, 0.1f);
    EXPECT_EQ(none.position, Vec3(1, 0, 1));
    EXPECT_TRUE(none.arrived);
    // A time step of zero, as in a paused game, must neither move the walker nor report arrival
    // while four metres are left.
    const auto paused = runtime::followPath({1, 0, 1}, {{5, 0, 1}}, 0, 2, p, 0);
    EXPECT_EQ(paused.position, Vec3(1, 0, 1));
    EXPECT_FALSE(paused.arrived);
}

}  // namespace
