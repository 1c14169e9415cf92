// Colliders: their Bullet shapes, standalone objects and compound children, and moving
// them into and out of bodies.
#include <algorithm>
#include <cmath>

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsScene.h"

namespace runtime {

using namespace physics_internal;

namespace {

btTransform poseOf(const PxCollider* c) {
    if (c->body && c->child >= 0) return c->body->rb->getWorldTransform() * c->local;
    return c->world;
}

}  // namespace

bool PxShapeDesc::operator==(const PxShapeDesc& o) const {
    return kind == o.kind && halfExtents == o.halfExtents && radius == o.radius &&
           height == o.height && axis == o.axis && vertices == o.vertices && indices == o.indices;
}

const void* PxCollider::key() const {
    return body ? body->object : object;
}

void PhysicsScene::buildShape(PxCollider* c) {
    const PxShapeDesc& d = c->desc;
    // A primitive depends on its description alone: the one built last still fits.
    if (c->shape && reusableShape(d.kind) && c->builtFor == d) return;
    std::unique_ptr<btCollisionShape> s;
    c->meshData.reset();
    PxShapeKind kind = d.kind;
    // Bullet has no moving concave meshes: a mesh on a body collides as its hull.
    if (kind == PxShapeKind::TriangleMesh && c->body && !c->trigger) kind = PxShapeKind::ConvexHull;
    switch (kind) {
        case PxShapeKind::Box: {
            btVector3 h(std::max(std::abs(d.halfExtents.x()), 1e-3f),
                        std::max(std::abs(d.halfExtents.y()), 1e-3f),
                        std::max(std::abs(d.halfExtents.z()), 1e-3f));
            auto box = std::make_unique<btBoxShape>(h);
            box->setMargin(std::min(0.04f, 0.5f * h[h.minAxis()]));
            s = std::move(box);
            break;
        }
        case PxShapeKind::Sphere:
            s = std::make_unique<btSphereShape>(std::max(std::abs(d.radius), 1e-3f));
            break;
        case PxShapeKind::Capsule: {
            float r = std::max(std::abs(d.radius), 1e-3f);
            float cyl = std::max(std::abs(d.height) - 2 * r, 0.0f);
            if (d.axis == 0)
                s = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d.axis == 2)
                s = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else
                s = std::make_unique<btCapsuleShape>(r, cyl);
            break;
        }
        case PxShapeKind::ConvexHull: {
            if (d.vertices.empty()) {
                s = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
                break;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const btVector3& v : d.vertices) hull->addPoint(v, false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            s = std::move(hull);
            break;
        }
        case PxShapeKind::TriangleMesh: {
            // Callers validate indices; anything out of range here is dropped defensively.
            int nv = static_cast<int>(d.vertices.size());
            std::size_t tris = d.indices.size() / 3;
            bool valid = tris > 0;
            for (std::size_t i = 0; valid && i < tris * 3; ++i)
                valid = d.indices[i] >= 0 && d.indices[i] < nv;
            if (!valid) {
                s = std::make_unique<btEmptyShape>();
                break;
            }
            btIndexedMesh m;
            m.m_numTriangles = static_cast<int>(tris);
            m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d.indices.data());
            m.m_triangleIndexStride = 3 * sizeof(int);
            m.m_numVertices = nv;
            m.m_vertexBase = reinterpret_cast<const unsigned char*>(d.vertices.data());
            m.m_vertexStride = sizeof(btVector3);
            m.m_indexType = PHY_INTEGER;
            m.m_vertexType = PHY_FLOAT;
            c->meshData = std::make_unique<btTriangleIndexVertexArray>();
            c->meshData->addIndexedMesh(m, PHY_INTEGER);
            s = std::make_unique<btBvhTriangleMeshShape>(c->meshData.get(), true);
            break;
        }
    }
    s->setUserPointer(c);
    c->shape = std::move(s);
    if (reusableShape(d.kind))
        c->builtFor = d;
    else
        c->builtFor.kind = PxShapeKind::TriangleMesh;  // never matches a primitive
}

void PhysicsScene::addStandalone(PxCollider* c) {
    if (!c->standalone) c->standalone = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->standalone.get();
    o->setCollisionShape(c->shape.get());
    o->setUserPointer(c);
    int flags = 0;
    // Movers, triggers riding on a body and colliders carried by a mover's object move every
    // step and must stay awake to meet sleeping static volumes.
    bool moves = c->mover || c->body || c->hasMoverOnObject;
    flags |= moves ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->forceActivationState(moves ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o->setWorldTransform(c->body ? c->body->rb->getWorldTransform() * c->local : c->world);
    c->world = o->getWorldTransform();
    c->child = -1;
    if (parkedObject(o)) {
        o->forceActivationState(moves ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // The filter group and mask the world gives a collision object it adds.
        unpark(o, kTagCollider, btBroadphaseProxy::StaticFilter,
               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    } else {
        o->setUserIndex(kTagCollider);
        world_->addCollisionObject(o);
    }
}

void PhysicsScene::removeStandalone(PxCollider* c) {
    if (c->standalone) park(c->standalone.get());
}

void PhysicsScene::refresh(btCollisionObject* obj) {
    if (!obj || !obj->getBroadphaseHandle() || parkedObject(obj)) return;
    if (auto* rb = btRigidBody::upcast(obj)) {
        auto* b = static_cast<PxBody*>(rb->getUserPointer());
        world_->removeRigidBody(rb);
        addToWorld(b);
        updateMassProps(b);  // adding resets gravity of dynamic bodies
    } else {
        int state = obj->getActivationState();
        world_->removeCollisionObject(obj);
        world_->addCollisionObject(obj);
        obj->forceActivationState(state);
    }
}

void PhysicsScene::refreshCollider(PxCollider* c) {
    if (c->body && c->child >= 0)
        refresh(c->body->rb.get());
    else if (c->standalone)
        refresh(c->standalone.get());
}

PxCollider* PhysicsScene::createCollider(ColliderDesc d) {
    std::unique_ptr<PxCollider> rec;
    if (!spare_.empty()) {
        // Prefer a record whose shape fits: it comes back without building one.
        auto fit = std::find_if(spare_.rbegin(), spare_.rend(), [&](const auto& r) {
            return r->shape && reusableShape(d.shape.kind) && r->builtFor == d.shape;
        });
        auto it = fit != spare_.rend() ? std::prev(fit.base()) : std::prev(spare_.end());
        rec = std::move(*it);
        spare_.erase(it);
        PxCollider& r = *rec;
        r.body = nullptr;
        r.child = -1;
        r.local = btTransform::getIdentity();
        r.velocity = btVector3(0, 0, 0);
        r.alive = true;
        r.placed = false;
    } else {
        rec = std::make_unique<PxCollider>();
        // Room for every record to be dead or spare at once, made while records are being
        // made: switching colliders off in the middle of a game (a ragdoll's, a pool's) then
        // never grows these lists.
        const std::size_t all = colliders_.size() + dead_.size() + spare_.size() + 1;
        if (dead_.capacity() < all) dead_.reserve(2 * all);
        if (spare_.capacity() < all) spare_.reserve(2 * all);
        if (colliders_.capacity() < all) colliders_.reserve(2 * all);
    }
    PxCollider* c = rec.get();
    ++c->edits;
    c->scene = this;
    c->owner = d.owner;
    c->object = d.object;
    c->order = d.order;
    c->layer = d.layer & 31;
    c->trigger = d.trigger;
    c->mover = d.mover;
    c->hasMoverOnObject = d.hasMoverOnObject;
    c->desc = std::move(d.shape);
    c->world = d.pose;
    colliders_.push_back(std::move(rec));
    attach(c, d.body);
    if (!c->body) {
        buildShape(c);
        addStandalone(c);
    }
    c->placed = true;
    return c;
}

void PhysicsScene::attach(PxCollider* c, PxBody* body) {
    bool fresh = !c->placed;
    if (!fresh && c->body == body) return;
    btTransform world = fresh ? c->world : poseOf(c);
    // Out of where it is now.
    if (!fresh) {
        if (c->body) {
            PxBody* old = c->body;
            if (c->child >= 0) {
                old->children.erase(std::find(old->children.begin(), old->children.end(), c));
                c->child = -1;
                c->body = nullptr;
                rebuildCompound(old);
            } else {
                old->attachedTriggers.erase(
                    std::find(old->attachedTriggers.begin(), old->attachedTriggers.end(), c));
                removeStandalone(c);
                c->body = nullptr;
            }
        } else {
            removeStandalone(c);
        }
    }
    c->world = world;
    c->body = body;
    if (!body) {
        if (!fresh) {
            buildShape(c);
            addStandalone(c);
        }
        return;
    }
    c->local = body->rb->getWorldTransform().inverse() * world;
    buildShape(c);
    if (c->trigger) {
        body->attachedTriggers.push_back(c);
        addStandalone(c);
    } else {
        body->children.push_back(c);
        rebuildCompound(body);
    }
}

void PhysicsScene::destroyCollider(PxCollider* c) {
    if (!c || !c->alive) return;
    if (c->body) {
        PxBody* b = c->body;
        if (c->child >= 0) {
            b->children.erase(std::find(b->children.begin(), b->children.end(), c));
            c->body = nullptr;
            c->child = -1;
            rebuildCompound(b);
        } else {
            b->attachedTriggers.erase(
                std::find(b->attachedTriggers.begin(), b->attachedTriggers.end(), c));
            removeStandalone(c);
            c->body = nullptr;
        }
    } else {
        removeStandalone(c);
    }
    c->alive = false;
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [c](const auto& p) { return p.get() == c; });
    dead_.push_back(std::move(*it));
    colliders_.erase(it);
}

void PhysicsScene::setColliderPose(PxCollider* c, const btTransform& pose,
                                   const btTransform* bodyAt) {
    if (c->body) ++c->body->edits;
    ++c->edits;
    if (c->body) {
        // A kinematic body moved this frame is still at its old pose until the step carries
        // it to its target: offsets are taken from the target (or from where the caller
        // knows the body is going).
        const btTransform& bodyPose = bodyAt ? *bodyAt
                                      : c->body->applied.kinematic
                                          ? c->body->motion->m_graphicsWorldTrans
                                          : c->body->rb->getWorldTransform();
        c->local = bodyPose.inverse() * pose;
        if (c->child >= 0) {
            c->body->compound->updateChildTransform(c->child, c->local, true);
            // Bullet keeps a compound's contact points relative to its body, so a child moved
            // inside a body that stays put kept its old contacts (a trigger never saw it
            // leave): the body's pairs start afresh, their points found again.
            if (btBroadphaseProxy* h = c->body->rb->getBroadphaseHandle())
                world_->getPairCache()->cleanProxyFromPairs(h, dispatcher_.get());
            if (c->body->rb->getCollisionShape() != c->body->compound.get())
                rebuildCompound(c->body);  // no longer centred: the body needs its compound
            else if (c->body->rb->getBroadphaseHandle())
                world_->updateSingleAabb(c->body->rb.get());
            c->body->rb->activate(true);
            return;
        }
    }
    c->world = pose;
    if (c->standalone) {
        c->standalone->setWorldTransform(pose);
        if (c->standalone->getBroadphaseHandle()) world_->updateSingleAabb(c->standalone.get());
    }
}

void PhysicsScene::setColliderShape(PxCollider* c, const PxShapeDesc& shape) {
    if (c->desc == shape) return;
    c->desc = shape;
    ++c->edits;
    if (c->body) ++c->body->edits;
    std::unique_ptr<btCollisionShape> old = std::move(c->shape);
    std::unique_ptr<btTriangleIndexVertexArray> oldMesh = std::move(c->meshData);
    buildShape(c);
    if (c->body && c->child >= 0) {
        rebuildCompound(c->body);
    } else if (c->standalone) {
        c->standalone->setCollisionShape(c->shape.get());
        refresh(c->standalone.get());
    }
}

void PhysicsScene::setColliderLayer(PxCollider* c, int layer) {
    if (c->layer == (layer & 31)) return;
    c->layer = layer & 31;
    refreshCollider(c);
}

void PhysicsScene::setColliderTrigger(PxCollider* c, bool trigger) {
    if (c->trigger == trigger) return;
    PxBody* b = c->body;
    if (b) attach(c, nullptr);
    c->trigger = trigger;
    if (b) {
        attach(c, b);
    } else {
        removeStandalone(c);
        addStandalone(c);
    }
}

void PhysicsScene::setHasMoverOnObject(PxCollider* c, bool has) {
    if (c->hasMoverOnObject == has) return;
    c->hasMoverOnObject = has;
    if (c->body && c->child >= 0) {
        refresh(c->body->rb.get());
    } else {
        removeStandalone(c);
        addStandalone(c);
    }
}

}  // namespace runtime
