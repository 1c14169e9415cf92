#include "runtime/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "runtime/core/World.h"
#include "runtime/navigation/PathFollower.h"

namespace runtime {

using platform::GameObject;
using platform::NavigationAgent;
using platform::NavPathStatus;
using platform::Quat;
using platform::Vec3;

namespace {

const bool g_registered = registerSystem<NavigationSystem>(priority::kNavigation);

Vec3 offsetOf(const NavigationAgent& a) {
    return {0, a.baseOffset, 0};
}

float sqrDist(Vec3 a, Vec3 b) {
    return (a - b).sqrMagnitude();
}

// Someone else moved the transform if it is farther than this from where the agent put it.
constexpr float kMovedSqr = 1e-6f;

template <class C>
NavBox boxOf(const C& c) {
    const platform::Transform& t = c.transform();
    NavBox b;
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

bool NavigationSystem::rebuild(World& world) {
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
                settings = s->settings();
                haveSettings = true;
            }
        }
    }
    lastError_.clear();
    const bool ok = mesh_.build(walkable_, obstacles_, settings, &lastError_);
    if (!ok) platform::logError("Navigation mesh not built: " + lastError_);
    for (NavigationAgent* a : agents_) {
        a->placed_ = false;
        a->hasPath_ = false;
        a->corners_.clear();
        if (a->hasTarget_) a->pending_ = true;
        if (place(*a) && a->pending_) plan(*a);
    }
    return ok;
}

void NavigationSystem::shutdown(World&) {
    agents_.clear();
    mesh_.clear();
}

void NavigationSystem::attach(NavigationAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) {
        if (agents_.capacity() == agents_.size()) agents_.reserve(agents_.size() * 2 + 16);
        agents_.push_back(&a);
    }
    a.corners_.reserve(NavigationAgent::kMaxCorners);
    place(a);
}

void NavigationSystem::detach(NavigationAgent& a) {
    // Kept in creation order, so agents always move in the same order.
    auto it = std::find(agents_.begin(), agents_.end(), &a);
    if (it != agents_.end()) agents_.erase(it);
}

bool NavigationSystem::place(NavigationAgent& a) {
    a.placed_ = false;
    a.velocity_ = {};
    a.speedNow_ = 0;
    if (mesh_.empty()) return false;
    const Vec3 at = a.transform().position() - offsetOf(a);
    Vec3 on{};
    NavMesh::PolyRef ref = 0;
    if (!mesh_.nearest(at, kAgentExtents, on, &ref)) return false;
    a.position_ = on;
    a.poly_ = ref;
    a.meshVersion_ = mesh_.version();
    a.placed_ = true;
    write(a);
    return true;
}

void NavigationSystem::write(NavigationAgent& a) {
    if (!a.updatePosition) return;
    a.lastWritten_ = a.position_ + offsetOf(a);
    a.transform().setPosition(a.lastWritten_);
}

void NavigationSystem::sync(NavigationAgent& a) {
    const bool stale =
        !a.placed_ || a.meshVersion_ != mesh_.version() ||
        (a.updatePosition && sqrDist(a.transform().position(), a.lastWritten_) > kMovedSqr);
    if (!stale) return;
    if (place(a) && a.hasTarget_) {
        a.pending_ = true;
        plan(a);
    }
}

bool NavigationSystem::plan(NavigationAgent& a) {
    a.pending_ = false;
    a.corner_ = 0;
    const NavMesh::PathResult r = mesh_.findPath(a.poly_, a.position_, a.target_, kTargetExtents,
                                                 a.corners_, NavigationAgent::kMaxCorners);
    a.status_ = r.status;
    a.truncated_ = r.truncated;
    a.hasPath_ = r.status != NavPathStatus::Invalid;
    if (!a.hasPath_) {
        a.corners_.clear();
        return false;
    }
    a.targetOnMesh_ = r.end;
    if (r.status == NavPathStatus::Partial)
        mesh_.nearest(a.target_, kTargetExtents, a.targetOnMesh_);
    return true;
}

bool NavigationSystem::setDestination(NavigationAgent& a, Vec3 target) {
    if (!a.isActiveAndEnabled()) return false;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    if (mesh_.empty()) {
        // Planned once the mesh is built.
        a.target_ = target;
        a.hasTarget_ = true;
        a.pending_ = true;
        a.hasPath_ = false;
        return true;
    }
    sync(a);
    if (!a.placed_) return false;
    // Callers often set the same destination every frame; the path stands.
    if (a.hasTarget_ && !a.pending_ && a.hasPath_ && sqrDist(a.target_, target) < 1e-10f)
        return true;
    a.target_ = target;
    a.hasTarget_ = true;
    if (!plan(a)) {
        a.hasTarget_ = false;
        return false;
    }
    return true;
}

bool NavigationSystem::warp(NavigationAgent& a, Vec3 p) {
    if (!a.isActiveAndEnabled() || mesh_.empty()) return false;
    Vec3 on{};
    NavMesh::PolyRef ref = 0;
    if (!mesh_.nearest(p - offsetOf(a), kAgentExtents, on, &ref)) return false;
    a.position_ = on;
    a.poly_ = ref;
    a.meshVersion_ = mesh_.version();
    a.placed_ = true;
    a.velocity_ = {};
    a.speedNow_ = 0;
    write(a);
    if (a.hasTarget_) plan(a);
    return true;
}

bool NavigationSystem::isOnMesh(const NavigationAgent& a) const {
    return a.isActiveAndEnabled() && a.placed_ && a.meshVersion_ == mesh_.version() &&
           mesh_.isValid(a.poly_);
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

void NavigationSystem::step(NavigationAgent& a, float dt) {
    sync(a);
    if (a.pending_ && a.placed_) plan(a);
    if (!a.placed_ || !a.hasPath_ || !(dt > 0)) {
        a.velocity_ = {};
        return;
    }
    // Only part of a long path is kept: plan the rest on reaching its last corner.
    if (a.truncated_ && a.corner_ >= static_cast<int>(a.corners_.size()) - 1 &&
        sqrDist(a.position_, a.corners_.back()) < 0.01f)
        plan(a);

    FollowParams p;
    p.speed = a.speed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    // No braking at the end of a part of a path: the walk goes on from there.
    p.autoBraking = a.autoBraking && !a.truncated_;
    p.stopped = a.stopped_;
    const FollowResult r = followPath(a.position_, a.corners_, a.corner_, a.speedNow_, p, dt);

    Vec3 next = r.position;
    NavMesh::PolyRef ref = a.poly_;
    if (mesh_.moveAlongSurface(a.poly_, a.position_, r.position, next, ref)) a.poly_ = ref;
    a.velocity_ = (next - a.position_) / dt;
    a.position_ = next;
    a.corner_ = r.corner;
    a.speedNow_ = r.speed;
    write(a);

    if (a.updateRotation) {
        const Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
        if (flat.sqrMagnitude() > 1e-6f) {
            platform::Transform& t = a.transform();
            const Quat want = Quat::lookRotation(flat, Vec3::up());
            t.setRotation(Quat::rotateTowards(t.rotation(), want, a.angularSpeed * dt));
        }
    }
}

}  // namespace runtime

// --- the components ------------------------------------------------------------------------
namespace platform {

using runtime::NavigationSystem;

void NavWalkable::describe(TypeBuilder& t) {
    t.field("center", &NavWalkable::center).field("size", &NavWalkable::size);
}
SL_REGISTER(NavWalkable)

void NavObstacle::describe(TypeBuilder& t) {
    t.field("center", &NavObstacle::center).field("size", &NavObstacle::size);
}
SL_REGISTER(NavObstacle)

void NavMeshSettings::describe(TypeBuilder& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .field("agentSlope", &NavMeshSettings::agentSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight);
}
SL_REGISTER(NavMeshSettings)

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
    if (!hasTarget_) return placed_ ? position_ + Vec3{0, baseOffset, 0} : transform().position();
    return (hasPath_ && !pending_) ? targetOnMesh_ : target_;
}

float NavigationAgent::remainingDistance() const {
    if (pending_ || (hasPath_ && truncated_)) return std::numeric_limits<float>::infinity();
    if (!hasPath_) return 0;
    return runtime::remainingAlong(position_, corners_, corner_);
}

bool NavigationAgent::warp(Vec3 p) {
    NavigationSystem* s = NavigationSystem::current();
    return s && s->warp(*this, p);
}

void NavigationAgent::resetPath() {
    hasTarget_ = false;
    hasPath_ = false;
    pending_ = false;
    truncated_ = false;
    corners_.clear();
    corner_ = 0;
    status_ = NavPathStatus::Invalid;
}

bool NavigationAgent::isOnNavMesh() const {
    const NavigationSystem* s = NavigationSystem::current();
    return s && s->isOnMesh(*this);
}

void NavigationAgent::onEnable() {
    // A (re-)enabled agent starts afresh where its transform stands.
    resetPath();
    stopped_ = false;
    if (NavigationSystem* s = NavigationSystem::current()) s->attach(*this);
}

void NavigationAgent::onDisable() {
    if (NavigationSystem* s = NavigationSystem::current()) s->detach(*this);
    resetPath();
    placed_ = false;
    velocity_ = {};
    speedNow_ = 0;
}

void Navigation::rebuild() {
    if (runtime::World* w = runtime::World::currentOrNull())
        if (NavigationSystem* s = w->system<NavigationSystem>()) s->rebuild(*w);
}

bool Navigation::hasMesh() {
    const NavigationSystem* s = NavigationSystem::current();
    return s && !s->mesh().empty();
}

void Navigation::setDefaultSettings(const NavBuildSettings& settings) {
    if (NavigationSystem* s = NavigationSystem::current()) s->defaults = settings;
}

bool Navigation::samplePosition(Vec3 p, float maxDistance, Vec3& out) {
    const NavigationSystem* s = NavigationSystem::current();
    if (!s || !(maxDistance >= 0)) return false;
    Vec3 on{};
    if (!s->mesh().nearest(p, {maxDistance, maxDistance, maxDistance}, on)) return false;
    if ((on - p).sqrMagnitude() > maxDistance * maxDistance) return false;
    out = on;
    return true;
}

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
    out.corners.push_back(start);
    out.corners.insert(out.corners.end(), corners.begin(), corners.end());
    return true;
}

}  // namespace platform
