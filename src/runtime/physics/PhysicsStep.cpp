// One fixed step, and the contact pairs it leaves turned into trigger and collision events.
#include <algorithm>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

namespace {

// Contact points farther apart than this do not count as touching. Bullet keeps points up
// to its breaking threshold (2 cm); collisions use them all (the hysteresis keeps resting
// contacts from flickering), triggers ask for a real overlap.
constexpr float kTriggerTouch = 0.0f;

}  // namespace

void PhysicsScene::releaseDead() {
    if (dead_.empty()) return;
    auto deadPair = [](const Pair& p) { return !p.a->alive || !p.b->alive; };
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), deadPair), previous_.end());
    for (auto& d : dead_) {
        if (!reusableShape(d->desc.kind)) {
            d->shape.reset();
            d->meshData.reset();
        }
        spare_.push_back(std::move(d));
    }
    dead_.clear();
}

void PhysicsScene::step(float dt) {
    ++steps_;
    pairsTested_ = 0;
    releaseDead();
    events_.clear();
    // Parked proxies are touched so the broadphase keeps them among its moving leaves:
    // sorting them into its resting tree and back would allocate tree nodes each time.
    for (btCollisionObject* o : parked_) {
        btBroadphaseProxy* h = o->getBroadphaseHandle();
        broadphase_->setAabb(h, h->m_aabbMin, h->m_aabbMax, dispatcher_.get());
    }
    for (auto& b : bodies_) {
        const btTransform& t = b->rb->getWorldTransform();
        for (PxCollider* c : b->attachedTriggers) {
            c->world = t * c->local;
            c->standalone->setWorldTransform(c->world);
        }
        b->preStepVelocity = b->rb->getLinearVelocity();
    }
    world_->stepSimulation(dt, 0, dt);
    gatherPairs();
}

void PhysicsScene::gatherPairs() {
    current_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) readManifold(*dispatcher_->getManifoldByIndexInternal(i));
    std::sort(current_.begin(), current_.end(), pairLess);
    mergeRepeatedPairs();
    emitChanges();
    std::swap(previous_, current_);
}

bool PhysicsScene::pairLess(const Pair& x, const Pair& y) {
    if (x.a->order != y.a->order) return x.a->order < y.a->order;
    return x.b->order < y.b->order;
}

// Contact points of one manifold, as pairs ordered by creation order (lower first); a pair
// keeps its first four points.
void PhysicsScene::readManifold(const btPersistentManifold& m) {
    const int count = m.getNumContacts();
    for (int k = 0; k < count; ++k) {
        const btManifoldPoint& pt = m.getContactPoint(k);
        PxCollider* c0 = colliderOf(m.getBody0(), pt.m_index0);
        PxCollider* c1 = colliderOf(m.getBody1(), pt.m_index1);
        if (!contactReports(c0, c1, pt)) continue;
        btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
        if (c0->order > c1->order) {
            std::swap(c0, c1);
            normal = -normal;
        }
        addContact(c0, c1, pt, normal);
    }
}

// Whether a contact point between the two counts: both live, one side able to report, the
// pair allowed to touch, and a trigger pair really overlapping.
bool PhysicsScene::contactReports(const PxCollider* c0, const PxCollider* c1,
                                  const btManifoldPoint& pt) const {
    if (!c0 || !c1 || c0 == c1 || !c0->alive || !c1->alive) return false;
    if (!c0->dynamicSide() && !c1->dynamicSide()) return false;
    if (!collidersMayTouch(c0, c1)) return false;
    const bool trigger = c0->trigger || c1->trigger;
    return !(trigger && pt.getDistance() > kTriggerTouch);
}

void PhysicsScene::addContact(PxCollider* a, PxCollider* b, const btManifoldPoint& pt,
                              const btVector3& normal) {
    if (current_.empty() || current_.back().a != a || current_.back().b != b)
        current_.push_back(Pair{a, b, a->trigger || b->trigger, 0, {}});
    Pair& p = current_.back();
    if (p.contactCount >= 4) return;
    PxContact& c = p.contacts[p.contactCount++];
    c.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    c.normal = normal;
    c.separation = pt.getDistance();
}

// One pair may come from several manifolds (compound children, a body and its triggers):
// sorted, they sit side by side and become one, keeping up to four points.
void PhysicsScene::mergeRepeatedPairs() {
    if (current_.empty()) return;
    std::size_t w = 0;
    for (std::size_t r = 1; r < current_.size(); ++r) {
        Pair& dst = current_[w];
        Pair& src = current_[r];
        if (src.a == dst.a && src.b == dst.b) {
            for (int k = 0; k < src.contactCount && dst.contactCount < 4; ++k)
                dst.contacts[dst.contactCount++] = src.contacts[k];
        } else {
            current_[++w] = src;
        }
    }
    current_.resize(w + 1);
}

// Walks last step's pairs and this step's side by side (both sorted): a pair only in the
// last step exits, one only in this step enters, one in both stays (triggers) or, having
// turned between trigger and solid, exits and enters again.
void PhysicsScene::emitChanges() {
    std::size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        const bool takePrev =
            j == current_.size() || (i < previous_.size() && pairLess(previous_[i], current_[j]));
        const bool takeCur =
            i == previous_.size() || (j < current_.size() && pairLess(current_[j], previous_[i]));
        if (takePrev) {
            if (previous_[i].trigger) emit(PxEventKind::TriggerExit, previous_[i]);
            ++i;
        } else if (takeCur) {
            emit(current_[j].trigger ? PxEventKind::TriggerEnter : PxEventKind::CollisionEnter,
                 current_[j]);
            ++j;
        } else {
            const Pair& was = previous_[i];
            const Pair& now = current_[j];
            if (was.trigger != now.trigger) {
                if (was.trigger) emit(PxEventKind::TriggerExit, was);
                emit(now.trigger ? PxEventKind::TriggerEnter : PxEventKind::CollisionEnter, now);
            } else if (now.trigger) {
                emit(PxEventKind::TriggerStay, now);
            }
            ++i, ++j;
        }
    }
}

void PhysicsScene::emit(PxEventKind kind, const Pair& p) {
    auto velocityOf = [](const PxCollider* c) {
        if (c->body) return c->body->preStepVelocity;
        return c->velocity;
    };
    PxEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    if (kind == PxEventKind::CollisionEnter) {
        e.contactCount = p.contactCount;
        for (int k = 0; k < p.contactCount; ++k) e.contacts[k] = p.contacts[k];
        e.relativeVelocity = velocityOf(p.a) - velocityOf(p.b);
    }
    events_.push_back(e);
}

}  // namespace runtime
