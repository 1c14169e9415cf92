// The engine's way into the private state of platform objects.
#pragma once

#include "platform/Object.h"

namespace platform {

class ObjectAccess {
  public:
    static void setOwner(Component& c, GameObject* go, const TypeInfo* t, std::uint64_t seq) {
        c.go_ = go;
        c.type_ = t;
        c.seq_ = seq;
    }
    static std::vector<Component*>& components(GameObject& go) { return go.components_; }
    static void setTransform(GameObject& go, Transform* t) { go.transform_ = t; }
    static void setActiveSelf(GameObject& go, bool a) { go.activeSelf_ = a; }
    static void setActiveInHierarchy(GameObject& go, bool a) { go.activeInHierarchy_ = a; }
    static void setTemplate(GameObject& go, bool t) { go.template_ = t; }
    static void setKept(GameObject& go, bool k) { go.kept_ = k; }
    static bool& created(Behaviour& b) { return b.created_; }
    static bool& firstFrameDone(Behaviour& b) { return b.firstFrameDone_; }
    static bool& enabledCalled(Behaviour& b) { return b.enabledCalled_; }
    static bool& enabledFlag(Behaviour& b) { return b.enabled_; }
    static std::vector<Transform*>& children(Transform& t) { return t.children_; }
    static Transform*& parent(Transform& t) { return t.parent_; }
    // After a parent set through parent(): the subtree's world poses are stale.
    static void touch(Transform& t) { t.touch(); }
    // Retires the object's slot: every reference to it reads empty from now on.
    static void retire(Object& o);
    static bool retired(const Object& o) { return !o.alive(); }
};

}  // namespace platform
