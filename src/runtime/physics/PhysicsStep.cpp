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
    releaseDead();
    events_.clear();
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
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            PxCollider* c0 = colliderOf(m->getBody0(), pt.m_index0);
            PxCollider* c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->alive || !c1->alive) continue;
            if (!c0->dynamicSide() && !c1->dynamicSide()) continue;
            if (!collidersMayTouch(c0, c1)) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (trigger && pt.getDistance() > kTriggerTouch) continue;
            btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
            if (c0->order > c1->order) {
                std::swap(c0, c1);
                normal = -normal;
            }
            Pair* p = nullptr;
            if (!current_.empty() && current_.back().a == c0 && current_.back().b == c1)
                p = &current_.back();
            else {
                current_.push_back(Pair{c0, c1, trigger, 0, {}});
                p = &current_.back();
            }
            if (p->contactCount < 4) {
                PxContact& c = p->contacts[p->contactCount++];
                c.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                c.normal = normal;
                c.separation = pt.getDistance();
            }
        }
    }
    auto less = [](const Pair& x, const Pair& y) {
        if (x.a->order != y.a->order) return x.a->order < y.a->order;
        return x.b->order < y.b->order;
    };
    std::sort(current_.begin(), current_.end(), less);
    // Merge pairs reported by several manifolds.
    if (!current_.empty()) {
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

    auto velocityOf = [](const PxCollider* c) {
        if (c->body) return c->body->preStepVelocity;
        return c->velocity;
    };
    auto emit = [&](PxEventKind kind, const Pair& p) {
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
    };
    std::size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        bool takePrev =
            j == current_.size() || (i < previous_.size() && less(previous_[i], current_[j]));
        bool takeCur =
            i == previous_.size() || (j < current_.size() && less(current_[j], previous_[i]));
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
    std::swap(previous_, current_);
}

}  // namespace runtime
