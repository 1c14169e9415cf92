/*
 * Builds the scene's navigation mesh from box components, walks agents over it, and implements the
 * platform-side components that call in here. A rebuild gathers boxes and settings, opens a baked
 * mesh or builds one live, then puts the attached agents back on the result. Each update syncs an
 * agent with its transform, plans where needed, follows the corners, slides along the surface and
 * writes the transform back. The state inside each agent is shared by the system and the component
 * methods. Its polygon reference belongs to the mesh version stored beside it, so an agent must be
 * placed on the current mesh before planning or moving.
 */
#include "runtime/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "runtime/core/World.h"
#include "runtime/navigation/NavBake.h"
#include "runtime/navigation/PathFollower.h"
#include "runtime/scene/SceneManager.h"

namespace runtime {

using platform::GameObject;
using platform::NavigationAgent;
using platform::NavPathStatus;
using platform::Quat;
using platform::Vec3;

namespace {

// Nothing here reads the value; running its initialiser is what registers the system.
const bool g_registered = registerSystem<NavigationSystem>(priority::kNavigation);

// Lift along world y from the mesh point to the transform: place subtracts it before searching,
// write adds it back.
Vec3 offsetOf(const NavigationAgent& a) {
    return {0, a.baseOffset, 0};
}

// Squared, so thresholds compared with it are squared too: 0.01 stands for a distance of 0.1.
float sqrDist(Vec3 a, Vec3 b) {
    return (a - b).sqrMagnitude();
}

// Someone else moved the transform if it is farther than this from where the agent put it.
constexpr float kMovedSqr = 1e-6f;

template <class C>
NavBox boxOf(const C& c) {
    const platform::Transform& t = c.transform();
    NavBox b;
    // Bits of i pick the sides, in the corner order NavBox requires. With center 0 and size (2, 4,
    // 6), i = 5 (binary 101) gives local (1, -2, 3).
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{c.center.x + ((i & 1) ? 0.5f : -0.5f) * c.size.x,
                         c.center.y + ((i & 2) ? 0.5f : -0.5f) * c.size.y,
                         c.center.z + ((i & 4) ? 0.5f : -0.5f) * c.size.z};
        b.corners[static_cast<std::size_t>(i)] = t.transformPoint(local);
    }
    return b;
}

bool live(const GameObject& go) {
    return go.alive() && go.activeInHierarchy() && !go.isTemplate();
}

}  // namespace

NavigationSystem* NavigationSystem::current() {
    World* w = World::currentOrNull();
    return w ? w->system<NavigationSystem>() : nullptr;
}

void NavigationSystem::onSceneLoaded(World& world) {
    const SceneManager& scenes = world.scenes();
    const int index = scenes.activeIndex();
    std::string bake;
    // An active scene outside the build list has no bake name, and the empty string makes rebuild
    // go straight to a live build.
    if (index >= 0 && index < scenes.buildCount())
        bake = navBakeFileFor(scenes.buildList()[static_cast<std::size_t>(index)]);
    rebuild(world, bake);
}

bool NavigationSystem::rebuild(World& world) {
    return rebuild(world, std::string());
}

// Fills the box lists afresh, tries the bake if one is named, and falls back to a live build.
// Returns false when that build fails; agents are reset either way, since their old polygon
// references no longer apply.
bool NavigationSystem::rebuild(World& world, const std::string& bakeFile) {
    walkable_.clear();
    obstacles_.clear();
    platform::NavBuildSettings settings = defaults;
    bool haveSettings = false;
    for (GameObject* go : world.objects()) {
        if (!live(*go)) continue;
        for (platform::Component* c : go->components()) {
            if (!c->alive()) continue;
            if (auto* w = dynamic_cast<platform::NavWalkable*>(c))
                walkable_.push_back(boxOf(*w));
            else if (auto* o = dynamic_cast<platform::NavObstacle*>(c))
                obstacles_.push_back(boxOf(*o));
            else if (auto* s = dynamic_cast<platform::NavMeshSettings*>(c); s && !haveSettings) {
                // The first settings component met in world order wins; later ones are ignored,
                // and without one the defaults hold.
                settings = s->settings();
                haveSettings = true;
            }
        }
    }
    lastError_.clear();
    // Must follow the gathering: it covers the same boxes and settings a live build would get, and
    // is handed to readNavBake with the file.
    inputHash_ = navInputHash(walkable_, obstacles_, settings);
    baked_ = false;
    // A scene with nothing walkable has no mesh to bake.
    if (!bakeFile.empty() && !walkable_.empty()) {
        NavMeshData data;
        std::string why;
        const NavBakeStatus st = readNavBake(bakeFile, inputHash_, data, &why);
        // Data that was read can still fail to load; baked_ then stays false, why holds the
        // reason, and the live build below takes over.
        if (st == NavBakeStatus::Loaded) baked_ = mesh_.load(data, &why);
        if (baked_)
            platform::logInfo("Navigation mesh opened baked from " + bakeFile + " (" +
                              std::to_string(mesh_.stats().polygons) + " polygons)");
        else if (st == NavBakeStatus::Missing)
            platform::logInfo("Navigation mesh built live: " + why);
        else
            platform::logWarning("Navigation mesh built live: " + why);
    }
    // A loaded bake short-circuits the build. With no walkable boxes the build still runs and
    // leaves an empty mesh, which counts as success.
    const bool ok = baked_ || mesh_.build(walkable_, obstacles_, settings, &lastError_);
    if (!ok) platform::logError("Navigation mesh not built: " + lastError_);
    for (NavigationAgent* a : agents_) {
        NavigationAgent::State& st = a->engineState();
        st.placed = false;
        st.hasPath = false;
        st.corners.clear();
        // Marked before placing, so a target outlives a mesh the agent cannot be placed on and is
        // planned after a later placement.
        if (st.hasTarget) st.pending = true;
        if (place(*a) && st.pending) plan(*a);
    }
    return ok;
}

void NavigationSystem::shutdown(World&) {
    agents_.clear();
    mesh_.clear();
}

void NavigationSystem::attach(NavigationAgent& a) {
    NavigationAgent::State& st = a.engineState();
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) {
        // Grows in large steps, so few attaches reallocate: a full list of 16 reserves 48.
        if (agents_.capacity() == agents_.size()) agents_.reserve(agents_.size() * 2 + 16);
        agents_.push_back(&a);
    }
    // plan asks for at most this many corners, so filling the list later needs no further
    // allocation.
    st.corners.reserve(NavigationAgent::kMaxCorners);
    // Failure is not fatal: placed stays false and sync tries again on each step.
    place(a);
}

void NavigationSystem::detach(NavigationAgent& a) {
    // Kept in creation order, so agents always move in the same order.
    auto it = std::find(agents_.begin(), agents_.end(), &a);
    if (it != agents_.end()) agents_.erase(it);
}

// Snaps the agent to the nearest mesh point around its transform and stops its motion. Path fields
// are left alone, so a caller with a target must plan again from the new position.
bool NavigationSystem::place(NavigationAgent& a) {
    NavigationAgent::State& st = a.engineState();
    st.placed = false;
    st.velocity = {};
    st.speedNow = 0;
    if (mesh_.empty()) return false;
    const Vec3 at = a.transform().position() - offsetOf(a);
    Vec3 on{};
    NavMesh::PolyRef ref = 0;
    if (!mesh_.nearest(at, kAgentExtents, on, &ref)) return false;
    st.position = on;
    st.poly = ref;
    // Ties the polygon reference to this mesh; sync and isOnMesh compare it to spot one from an
    // earlier mesh.
    st.meshVersion = mesh_.version();
    st.placed = true;
    write(a);
    return true;
}

void NavigationSystem::write(NavigationAgent& a) {
    NavigationAgent::State& st = a.engineState();
    if (!a.updatePosition) return;
    // Remembered so that sync can tell the agent's own moves from someone else's. With
    // updatePosition off neither is written, and sync skips that comparison.
    st.lastWritten = st.position + offsetOf(a);
    a.transform().setPosition(st.lastWritten);
}

void NavigationSystem::sync(NavigationAgent& a) {
    NavigationAgent::State& st = a.engineState();
    // The transform test allows a drift of 0.001 units (1e-6 squared), so rounding does not force
    // a new placement.
    const bool stale =
        !st.placed || st.meshVersion != mesh_.version() ||
        (a.updatePosition && sqrDist(a.transform().position(), st.lastWritten) > kMovedSqr);
    if (!stale) return;
    if (place(a) && st.hasTarget) {
        st.pending = true;
        plan(a);
    }
}

// Needs a placed agent, as the search starts from its polygon and position. Replaces the corners
// and returns false, with the corners cleared, when there is no path; a partial path counts as
// success.
bool NavigationSystem::plan(NavigationAgent& a) {
    NavigationAgent::State& st = a.engineState();
    // Cleared before the search, so a target that cannot be reached is not searched for again on
    // every step.
    st.pending = false;
    st.corner = 0;
    const NavMesh::PathResult r = mesh_.findPath(st.poly, st.position, st.target, kTargetExtents,
                                                 st.corners, NavigationAgent::kMaxCorners);
    st.status = r.status;
    st.truncated = r.truncated;
    st.hasPath = r.status != NavPathStatus::Invalid;
    if (!st.hasPath) {
        st.corners.clear();
        return false;
    }
    st.targetOnMesh = r.end;
    // A partial path ends short of the target, so destination() gets the mesh point near the
    // target instead of the path's end.
    if (r.status == NavPathStatus::Partial)
        mesh_.nearest(st.target, kTargetExtents, st.targetOnMesh);
    return true;
}

bool NavigationSystem::setDestination(NavigationAgent& a, Vec3 target) {
    NavigationAgent::State& st = a.engineState();
    if (!a.isActiveAndEnabled()) return false;
    // A NaN would make later distance comparisons false, so such targets are refused before any
    // state changes.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    if (mesh_.empty()) {
        // Planned once the mesh is built.
        st.target = target;
        st.hasTarget = true;
        st.pending = true;
        st.hasPath = false;
        return true;
    }
    // May already replan to the old target if the agent was moved, so the comparison below sees a
    // path from where it now stands.
    sync(a);
    if (!st.placed) return false;
    // Callers often set the same destination every frame; the path stands.
    if (st.hasTarget && !st.pending && st.hasPath && sqrDist(st.target, target) < 1e-10f)
        return true;
    st.target = target;
    st.hasTarget = true;
    // The previous target is already overwritten, so after a failure the agent has neither a
    // target nor a path.
    if (!plan(a)) {
        st.hasTarget = false;
        return false;
    }
    return true;
}

// Searches before touching the state: if no mesh lies near p, the agent keeps its place and path.
// An existing target is kept and replanned from the new spot, without affecting the return value.
bool NavigationSystem::warp(NavigationAgent& a, Vec3 p) {
    NavigationAgent::State& st = a.engineState();
    if (!a.isActiveAndEnabled() || mesh_.empty()) return false;
    Vec3 on{};
    NavMesh::PolyRef ref = 0;
    if (!mesh_.nearest(p - offsetOf(a), kAgentExtents, on, &ref)) return false;
    st.position = on;
    st.poly = ref;
    st.meshVersion = mesh_.version();
    st.placed = true;
    st.velocity = {};
    st.speedNow = 0;
    write(a);
    if (st.hasTarget) plan(a);
    return true;
}

bool NavigationSystem::isOnMesh(const NavigationAgent& a) const {
    const NavigationAgent::State& st = a.engineState();
    // The version is compared first, because a reference from an earlier mesh says nothing about
    // polygons of this one.
    return a.isActiveAndEnabled() && st.placed && st.meshVersion == mesh_.version() &&
           mesh_.isValid(st.poly);
}

void NavigationSystem::update(World&, float dt) {
    if (mesh_.empty()) return;
    // An agent's step may disable or destroy others (it runs no game code today, but the
    // list is read by index so that could not invalidate it).
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavigationAgent* a = agents_[i];
        if (a->alive() && a->isActiveAndEnabled()) step(*a, dt);
    }
}

// Placement comes first, then planning, then motion, as each relies on the one before. A truncated
// path is replanned once the agent is on its last corner's leg and within 0.1 units of it.
void NavigationSystem::step(NavigationAgent& a, float dt) {
    NavigationAgent::State& st = a.engineState();
    sync(a);
    if (st.pending && st.placed) plan(a);
    // Written as !(dt > 0) so that zero, negative and NaN all stop here, before the division by dt
    // below.
    if (!st.placed || !st.hasPath || !(dt > 0)) {
        st.velocity = {};
        return;
    }
    // Only part of a long path is kept: plan the rest on reaching its last corner.
    if (st.truncated && st.corner >= static_cast<int>(st.corners.size()) - 1 &&
        sqrDist(st.position, st.corners.back()) < 0.01f)
        plan(a);

    // Filled anew on each step, so changes to the agent's speed or braking apply from the next
    // one.
    FollowParams p;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    // No braking at the end of a part of a path: the walk goes on from there.
    p.autoBraking = a.autoBraking && !st.truncated;
    p.stopped = st.stopped;
    const FollowResult r = followPath(st.position, st.corners, st.corner, st.speedNow, p, dt);

    Vec3 next = r.position;
    NavMesh::PolyRef ref = st.poly;
    // The follower knows corners, not the surface; the slide keeps the move on the mesh. The
    // polygon must change together with the position, or the next slide would start from the wrong
    // one.
    if (mesh_.moveAlongSurface(st.poly, st.position, r.position, next, ref)) st.poly = ref;
    // Taken from the distance really covered, so sliding along an edge shows as a lower velocity:
    // 0.1 units in 0.02 s gives 5.
    st.velocity = (next - st.position) / dt;
    st.position = next;
    st.corner = r.corner;
    st.speedNow = r.speed;
    write(a);

    if (a.updateRotation) {
        // Height is dropped so that slopes do not pitch the agent. Below 0.001 units per second
        // the direction is mostly noise, and the rotation is left as it is.
        const Vec3 flat{st.velocity.x, 0, st.velocity.z};
        if (flat.sqrMagnitude() > 1e-6f) {
            platform::Transform& t = a.transform();
            const Quat want = Quat::lookRotation(flat, Vec3::up());
            // Turns by at most angularSpeed * dt: 120 per second over 0.02 s allows 2.4.
            t.setRotation(Quat::rotateTowards(t.rotation(), want, a.angularSpeed * dt));
        }
    }
}

}  // namespace runtime

// --- the components ------------------------------------------------------------------------
namespace platform {

using runtime::NavigationSystem;

SL_DESCRIBE(NavWalkable, SL_FIELDS(center, size))

SL_DESCRIBE(NavObstacle, SL_FIELDS(center, size))

SL_DESCRIBE(NavMeshSettings,
            SL_FIELDS(agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight))

void NavigationAgent::describe(TypeBuilder& t) {
    t.field("speed", &NavigationAgent::speed)
        .field("acceleration", &NavigationAgent::acceleration)
        .field("angularSpeed", &NavigationAgent::angularSpeed)
        .field("stoppingDistance", &NavigationAgent::stoppingDistance)
        .field("autoBraking", &NavigationAgent::autoBraking)
        .field("radius", &NavigationAgent::radius)
        .field("height", &NavigationAgent::height)
        .field("baseOffset", &NavigationAgent::baseOffset)
        .field("updatePosition", &NavigationAgent::updatePosition)
        .field("updateRotation", &NavigationAgent::updateRotation)
        .op("resetPath", &NavigationAgent::resetPath)
        // For scripted calls and scene data: x, y, z of the destination.
        .opArgs("setDestination", {ArgKind::Float, ArgKind::Float, ArgKind::Float},
                [](Component& c, const OpArg* a) {
                    static_cast<NavigationAgent&>(c).setDestination({a[0].f, a[1].f, a[2].f});
                });
}
SL_REGISTER(NavigationAgent)

bool NavigationAgent::setDestination(Vec3 target) {
    NavigationSystem* s = NavigationSystem::current();
    return s && s->setDestination(*this, target);
}

Vec3 NavigationAgent::destination() const {
    // Without a target this is where the agent stands: the mesh position plus the offset, as write
    // puts it, or the bare transform when unplaced.
    if (!state_.hasTarget)
        return state_.placed ? state_.position + Vec3{0, baseOffset, 0} : transform().position();
    return (state_.hasPath && !state_.pending) ? state_.targetOnMesh : state_.target;
}

float NavigationAgent::remainingDistance() const {
    // The full length is not known yet; infinity keeps a test such as "remaining below stopping
    // distance" from reporting arrival too early.
    if (state_.pending || (state_.hasPath && state_.truncated))
        return std::numeric_limits<float>::infinity();
    if (!state_.hasPath) return 0;
    return runtime::remainingAlong(state_.position, state_.corners, state_.corner);
}

bool NavigationAgent::warp(Vec3 p) {
    NavigationSystem* s = NavigationSystem::current();
    return s && s->warp(*this, p);
}

// Leaves placement and speed alone, so a new destination can be planned from the same spot. The
// next step finds no path and zeroes the velocity.
void NavigationAgent::resetPath() {
    state_.hasTarget = false;
    state_.hasPath = false;
    state_.pending = false;
    state_.truncated = false;
    state_.corners.clear();
    state_.corner = 0;
    state_.status = NavPathStatus::Invalid;
}

bool NavigationAgent::isOnNavMesh() const {
    const NavigationSystem* s = NavigationSystem::current();
    return s && s->isOnMesh(*this);
}

void NavigationAgent::onEnable() {
    // A (re-)enabled agent starts afresh where its transform stands.
    resetPath();
    // resetPath does not touch this flag, so a stop from before the disable would otherwise carry
    // over.
    state_.stopped = false;
    if (NavigationSystem* s = NavigationSystem::current()) s->attach(*this);
}

void NavigationAgent::onDisable() {
    if (NavigationSystem* s = NavigationSystem::current()) s->detach(*this);
    resetPath();
    // Makes isOnMesh false and forces a fresh search before the agent can move again.
    state_.placed = false;
    state_.velocity = {};
    state_.speedNow = 0;
}

// Passes no bake file, so the mesh is built live from the boxes as they are now.
void Navigation::rebuild() {
    if (runtime::World* w = runtime::World::currentOrNull())
        if (NavigationSystem* s = w->system<NavigationSystem>()) s->rebuild(*w);
}

bool Navigation::hasMesh() {
    const NavigationSystem* s = NavigationSystem::current();
    return s && !s->mesh().empty();
}

// Takes effect at the next rebuild, and there only if the scene has no settings component of its
// own.
void Navigation::setDefaultSettings(const NavBuildSettings& settings) {
    if (NavigationSystem* s = NavigationSystem::current()) s->defaults = settings;
}

bool Navigation::samplePosition(Vec3 p, float maxDistance, Vec3& out) {
    const NavigationSystem* s = NavigationSystem::current();
    if (!s || !(maxDistance >= 0)) return false;
    Vec3 on{};
    if (!s->mesh().nearest(p, {maxDistance, maxDistance, maxDistance}, on)) return false;
    // nearest searches a box, whose corners lie beyond maxDistance; this trims it to a sphere.
    // With maxDistance 1, a point 0.8 away on both x and z is 1.13 away and refused.
    if ((on - p).sqrMagnitude() > maxDistance * maxDistance) return false;
    out = on;
    return true;
}

// Plans without an agent: snaps from onto the mesh and searches from there. The output is emptied
// first, so a failure leaves an invalid status and no corners.
bool Navigation::calculatePath(Vec3 from, Vec3 to, NavPath& out) {
    out.status = NavPathStatus::Invalid;
    out.corners.clear();
    const NavigationSystem* s = NavigationSystem::current();
    if (!s) return false;
    Vec3 start{};
    runtime::NavMesh::PolyRef ref = 0;
    if (!s->mesh().nearest(from, NavigationSystem::kAgentExtents, start, &ref)) return false;
    std::vector<Vec3> corners;
    const auto r =
        s->mesh().findPath(ref, start, to, NavigationSystem::kTargetExtents, corners, 64);
    if (r.status == NavPathStatus::Invalid) return false;
    out.status = r.status;
    out.corners.reserve(corners.size() + 1);
    // findPath leaves the start out of its corners, so it is added here and the result runs from
    // end to end.
    out.corners.push_back(start);
    out.corners.insert(out.corners.end(), corners.begin(), corners.end());
    return true;
}

}  // namespace platform
