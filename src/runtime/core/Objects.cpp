// Slots, transforms, game objects and the component accessors.
#include <algorithm>
#include <atomic>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "runtime/core/ObjectAccess.h"
#include "runtime/core/World.h"

namespace platform {

namespace detail {
// Slot 0 is a placeholder from the start and is never handed to an object, since new slots are
// numbered from the table's size.
std::vector<Slot> g_slots(1);
namespace {
std::vector<std::uint32_t> g_freeSlots;
std::uint64_t g_nextId = 1;
}  // namespace
}  // namespace detail

Object::Object() {
    using namespace detail;
    // The slot retired last is reused first. The object copies the slot's current generation,
    // which retire has already raised, so references to the previous holder do not match the new
    // one.
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(g_slots.size());
        g_slots.push_back({});
    }
    g_slots[slot_].object = this;
    gen_ = g_slots[slot_].generation;
    id_ = g_nextId++;
}

Object::~Object() {
    // An object freed without being retired first (a world tearing down) retires here.
    if (alive()) ObjectAccess::retire(*this);
}

void ObjectAccess::retire(Object& o) {
    auto& s = detail::g_slots[o.slot_];
    // A second retire finds a different generation and does nothing, so a slot cannot enter the
    // free list twice.
    if (s.generation != o.gen_) return;
    s.object = nullptr;
    // Generation 0 is never valid, so a wrapped counter skips it.
    if (++s.generation == 0) s.generation = 1;
    detail::g_freeSlots.push_back(o.slot_);
}

// ---------------------------------------------------------------------------------------
Transform& Component::transform() const {
    return go_->transform();
}
const std::string& Component::name() const {
    return go_->name();
}
bool Component::compareTag(std::string_view tag) const {
    return go_->compareTag(tag);
}

// ---------------------------------------------------------------------------------------
void Transform::touch() {
    // The whole subtree is marked, because each world pose below depends on this one. That keeps
    // the rule refresh relies on: a transform that is not stale has no stale ancestor.
    ++version_;
    stale_ = true;
    for (Transform* c : children_) c->touch();
}

void Transform::refresh() const {
    if (!stale_) return;
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // The parent must be current before its cached pose is read; the recursion stops at the
        // first ancestor that is not stale. With an unrotated parent at (10, 0, 0) and scale 2,
        // local (1, 0, 0) becomes world (12, 0, 0).
        parent_->refresh();
        // The same arithmetic as composing the parent's pose afresh, so cached and uncached
        // reads agree to the bit.
        const Quat pr = parent_->worldRotation_;
        const Vec3 ps = parent_->worldScale_;
        worldPosition_ = pr * Vec3::scale(ps, localPosition_) + parent_->worldPosition_;
        worldRotation_ = (pr * localRotation_).normalized();
        worldScale_ = Vec3::scale(ps, localScale_);
    }
    stale_ = false;
}

Vec3 Transform::position() const {
    refresh();
    return worldPosition_;
}

void Transform::setPosition(Vec3 p) {
    // The local position is the stored truth and the world pose a cache, so a world position is
    // converted into the parent's space first.
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up over repeated sets.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}

void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    touch();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = (parent_->rotation().inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    touch();
}

void Transform::rotate(Vec3 e) {
    // Multiplying on the right turns about the object's own axes, not the parent's.
    setLocalRotation(localRotation_ * Quat::euler(e));
}

void Transform::lookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 d = worldPoint - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation stays.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = rotation() * Vec3::scale(lossyScale(), local) + position();
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    // A zero scale has no inverse; that axis maps to 0 instead of dividing by zero.
    auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    return {d.x * inv(s.x), d.y * inv(s.y), d.z * inv(s.z)};
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    // The world pose must be read before parent_ changes, or it would be computed under the new
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        if (parent_) {
            // Without keepWorld these local values stay as they were, so the object jumps to the
            // same offset under its new parent.
            localPosition_ = parent_->inverseTransformPoint(wp);
            localRotation_ = (parent_->rotation().inverse() * wr).normalized();
            Vec3 ps = parent_->lossyScale();
            auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            // World scale 3 under a parent of scale 2 gives local scale 1.5; a parent axis of 0
            // gives 0.
            localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    touch();
    // The world is told last, when both child lists and the pose marks already describe the new
    // tree.
    if (auto* w = runtime::World::currentOrNull()) w->onReparented(gameObject());
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    // "arm/hand" looks for a child "arm", then for "hand" below it. An empty path returns this
    // transform. The first live child with a matching name is taken and there is no backtracking,
    // so a second "arm" is not searched.
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->alive() && c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& t) const {
    // The walk starts at this transform, so a transform counts as a child of itself.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &t) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// ---------------------------------------------------------------------------------------
void GameObject::setActive(bool active) {
    if (auto* w = runtime::World::currentOrNull())
        w->setActive(*this, active);
    else
        activeSelf_ = active;
}

Component* GameObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = findType(typeName);
    auto* w = runtime::World::currentOrNull();
    // An unknown type name, no current world or a retired object gives null, so callers must check
    // the result.
    if (!t || !w || !alive()) return nullptr;
    return w->addComponent(*this, *t, true);
}

void Behaviour::setEnabled(bool e) {
    if (auto* w = runtime::World::currentOrNull())
        w->setEnabled(*this, e);
    else
        enabled_ = e;
}

bool Behaviour::isActiveAndEnabled() const {
    // The behaviour's own flag is not enough: its object must also be active in the hierarchy, and
    // the behaviour not retired.
    return enabled_ && alive() && gameObject().activeInHierarchy();
}

}  // namespace platform
