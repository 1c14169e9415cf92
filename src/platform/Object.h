// The object model: scene objects, their transforms, components and behaviours, and the
// weak checked references through which they hold each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"
#include "platform/Name.h"
#include "platform/Routine.h"

namespace platform {

class GameObject;
class Transform;
class Component;
class Behaviour;
class Collider;
struct Collision;
struct TypeInfo;

// ---------------------------------------------------------------------------------------
// Slots: every engine object owns a slot; a reference keeps slot and generation. A destroyed
// object bumps its slot's generation, so every reference to it reads empty at once.
class Object;
namespace detail {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
// Slot 0 is never handed out: a default reference reads empty.
extern std::vector<Slot> g_slots;
inline Object* lookup(std::uint32_t slot, std::uint32_t gen) {
    const Slot& s = g_slots[slot];
    return s.generation == gen ? s.object : nullptr;
}
}  // namespace detail

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False from the moment the object is destroyed.
    bool alive() const { return detail::g_slots[slot_].generation == gen_; }
    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return gen_; }
    // Unique for the life of the process.
    std::uint64_t instanceId() const { return id_; }

  protected:
    Object();

  private:
    friend class ObjectAccess;
    std::uint32_t slot_ = 0;
    std::uint32_t gen_ = 0;
    std::uint64_t id_ = 0;
};

// Untyped part of a reference: slot and generation only, so every Ref<T> has one layout.
class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(const Object* o) {
        if (o && o->alive()) {
            slot_ = o->slot();
            gen_ = o->generation();
        }
    }
    Object* object() const { return detail::lookup(slot_, gen_); }
    void reset() { slot_ = 0, gen_ = 0; }
    void set(const Object* o) {
        if (o && o->alive()) {
            slot_ = o->slot();
            gen_ = o->generation();
        } else {
            reset();
        }
    }

  protected:
    std::uint32_t slot_ = 0;
    std::uint32_t gen_ = 0;
};

// Weak, checked reference: empty once what it points at is destroyed.
template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(static_cast<const Object*>(p)) {}
    Ref(T& p) : RefBase(static_cast<const Object*>(&p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return static_cast<T*>(object()); }
    explicit operator bool() const { return object() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
};

// ---------------------------------------------------------------------------------------
class Component : public Object {
  public:
    GameObject& gameObject() const { return *go_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& name() const;
    bool compareTag(std::string_view tag) const;
    // Creation order: scene-file order, then run-time creations as they happen.
    std::uint64_t creationOrder() const { return seq_; }

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

  protected:
    Component() = default;

  private:
    friend class ObjectAccess;
    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint64_t seq_ = 0;
};

// Whether `c` is a T (what dynamic_cast<const T*> would say), remembered per class: a failed
// dynamic cast compares type names at every level of the hierarchy, and the look-ups by type
// below fail on most of the components they pass. A small fixed table per T and thread, so
// nothing is allocated; a class that finds it full is simply cast.
template <class T>
bool isA(const Component* c) {
    struct Seen {
        const std::type_info* type;
        bool yes;
    };
    constexpr std::size_t kSlots = 64;
    thread_local Seen seen[kSlots] = {};
    const std::type_info* type = &typeid(*c);
    std::size_t at = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    for (int probe = 0; probe < 8; ++probe, at = (at + 1) % kSlots) {
        Seen& s = seen[at];
        if (s.type == type) return s.yes;
        if (!s.type) {
            s.type = type;
            s.yes = dynamic_cast<const T*>(c) != nullptr;
            return s.yes;
        }
    }
    return dynamic_cast<const T*>(c) != nullptr;
}

class Transform final : public Component {
  public:
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 lossyScale() const;
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Vec3 eulerDegrees);  // about the local axes
    void lookAt(Vec3 worldPoint, Vec3 up = Vec3::up());
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    Transform* parent() const { return parent_; }
    // Re-parents; keepWorld keeps the world pose, otherwise the local pose is kept.
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_[static_cast<std::size_t>(i)]; }
    Transform* find(std::string_view childPath) const;  // "a/b" below this transform
    Transform* root();
    bool isChildOf(const Transform& t) const;
    int siblingIndex() const;

    // Bumped whenever this transform or an ancestor moves; physics uses it to sync.
    std::uint32_t version() const { return version_; }

  private:
    friend class ObjectAccess;
    // Marks this transform and its subtree moved: versions bumped, world poses stale.
    void touch();
    // Recomputes the cached world pose from the parent's when it is stale.
    void refresh() const;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint32_t version_ = 0;
    // World pose, kept until this transform or an ancestor moves: reading a deep object's
    // pose costs one step per stale level instead of a walk to the root for every query.
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool stale_ = true;
};

class GameObject final : public Object {
  public:
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l & 31; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // A stored template (never live itself) or a part of one.
    bool isTemplate() const { return template_; }
    // Marked to survive scene loads (the mark is on the root of its hierarchy).
    bool keptOnLoad() const { return kept_; }

    Transform& transform() const { return *transform_; }
    const std::vector<Component*>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (isA<T>(c) && c->alive()) return dynamic_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (Component* c : components_)
            if (isA<T>(c) && c->alive()) out.push_back(dynamic_cast<T*>(c));
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        getComponents(out);
        return out;
    }
    // Depth first, this object included; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    // Adds a component of a registered type; its hooks run as for any new component.
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(T::kTypeName));
    }
    Component* addComponent(std::string_view typeName);

  private:
    friend class ObjectAccess;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool kept_ = false;
    Transform* transform_ = nullptr;
    std::vector<Component*> components_;
};

// ---------------------------------------------------------------------------------------
// Identifies a running routine so it can be stopped alone.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Hooks. Overriding one is what makes the engine call it.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onFirstFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onDestroy() {}
    virtual void onQuit() {}

    // Delayed calls: the operation registered under `op` runs after `seconds` of game time.
    void callLater(Name op, float seconds);
    // Drops pending delayed calls of that name (all names when empty).
    void cancelCalls(Name op = Name());
    bool isCallPending(Name op = Name()) const;

    // Timed routines. The first step runs inside this call.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

  protected:
    Behaviour() = default;

  private:
    friend class ObjectAccess;
    bool enabled_ = true;
    bool created_ = false;  // onCreate ran
    bool firstFrameDone_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
};

// ---------------------------------------------------------------------------------------
// Finding and making objects in the loaded scenes.
GameObject* findWithTag(std::string_view tag);
void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out);
GameObject* findByName(std::string_view name);
// Active objects only, as the game expects of look-ups by type.
Component* findFirstComponent(bool (*match)(Component*), bool includeInactive);
void findAllComponents(bool (*match)(Component*), std::vector<Component*>& out,
                       bool includeInactive);

template <class T>
T* findFirst(bool includeInactive = false) {
    return static_cast<T*>(
        findFirstComponent([](Component* c) { return isA<T>(c); }, includeInactive));
}
template <class T>
std::vector<T*> findAll(bool includeInactive = false) {
    std::vector<Component*> all;
    findAllComponents([](Component* c) { return isA<T>(c); }, all, includeInactive);
    std::vector<T*> out;
    out.reserve(all.size());
    for (Component* c : all) out.push_back(static_cast<T*>(c));
    return out;
}

// A new, empty, active object in the active scene.
GameObject* createObject(std::string_view name, Transform* parent = nullptr);
// Copies an object (a template or a live one) with its children and components; references
// inside the copied hierarchy are mapped to the copy. Hooks of the copy run as for any new
// object.
GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
// Takes effect at once for hooks, look-ups and references; memory is released at frame end.
void destroy(GameObject* object, float delaySeconds = 0);
void destroy(Component* component);
// The object survives scene loads.
void keepOnLoad(GameObject& object);

// ---------------------------------------------------------------------------------------
template <class T>
T* Component::getComponent() const {
    return go_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return go_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
    return go_->getComponentInParent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_->children())
        if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (Transform* c : transform_->children())
        c->gameObject().getComponentsInChildren<T>(out, includeInactive);
}
template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace platform
