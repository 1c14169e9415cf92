// Copying objects at run time: templates and live objects alike. Registered fields are
// copied; references into the copied hierarchy are mapped onto the copy.
#include <unordered_map>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "runtime/core/ObjectAccess.h"
#include "runtime/core/World.h"

namespace runtime {
namespace {

using platform::Component;
using platform::FieldInfo;
using platform::FieldKind;
using platform::GameObject;
using platform::Transform;

// Pairs each source object, transform and component with its copy. copyTree fills it for the whole
// tree before remap looks anything up.
struct CloneMap {
    std::unordered_map<const platform::Object*, platform::Object*> map;
};

GameObject* copyTree(World& w, const GameObject& src, Transform* parent, CloneMap& m,
                     std::vector<std::pair<Component*, Component*>>& comps) {
    GameObject* go = w.createObject(src.name(), parent, false);
    go->setTag(src.tag());
    go->setLayer(src.layer());
    if (!src.activeSelf()) {
        platform::ObjectAccess::setActiveSelf(*go, false);
        platform::ObjectAccess::setActiveInHierarchy(*go, false);
    }
    Transform& t = go->transform();
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    m.map[&src] = go;
    m.map[&src.transform()] = &t;
    for (Component* c : src.components()) {
        // The copy already has its transform, filled in above, so a second one must not be added.
        // Dead components are left out.
        if (!c->alive() || dynamic_cast<Transform*>(c)) continue;
        Component* copy = w.addComponent(*go, c->type(), false);
        if (auto* sb = dynamic_cast<platform::Behaviour*>(c))
            platform::ObjectAccess::enabledFlag(*static_cast<platform::Behaviour*>(copy)) =
                sb->enabled();
        m.map[c] = copy;
        comps.emplace_back(c, copy);
    }
    // Recursion hangs the copy of each live child under the new transform; a dead child drops its
    // whole subtree.
    for (Transform* child : src.transform().children())
        if (child->alive()) copyTree(w, child->gameObject(), &t, m, comps);
    return go;
}

// Walks one copied value, going through records and list elements, and swaps the references found
// in the map. A reference to something outside the copied tree has no entry and keeps its target,
// so source and copy share it.
void remap(const FieldInfo& f, void* v, const CloneMap& m) {
    switch (f.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            auto* r = static_cast<platform::RefBase*>(v);
            if (auto it = m.map.find(r->object()); it != m.map.end()) r->set(it->second);
            break;
        }
        case FieldKind::Record:
            for (const auto& sub : f.record->fields) remap(sub, sub.address(v), m);
            break;
        case FieldKind::List: {
            std::size_t n = f.listSize(v);
            for (std::size_t i = 0; i < n; ++i) remap(*f.element, f.listAt(v, i), m);
            break;
        }
        default:
            break;
    }
}

GameObject* cloneObject(const GameObject& original, Transform* parent, const platform::Vec3* pos,
                        const platform::Quat* rot) {
    World& w = World::current();
    if (!original.alive()) return nullptr;
    CloneMap m;
    std::vector<std::pair<Component*, Component*>> comps;
    GameObject* root = copyTree(w, original, parent, m, comps);
    // Overrides the pose copyTree took from the source; with a null pointer the copied local value
    // stays.
    if (pos) root->transform().setPosition(*pos);
    if (rot) root->transform().setRotation(*rot);
    // Runs after the whole tree exists: a field on the root may refer to a grandchild, whose map
    // entry would be missing if fields were copied during the walk.
    for (auto& [src, dst] : comps)
        for (const FieldInfo& f : src->type().fields) {
            f.copy(dst, src);
            // Must follow the copy, which has just written the source's own references into dst.
            remap(f, f.address(dst), m);
        }
    // Comes last, so that whatever awaken starts sees final fields and references.
    w.awaken(*root);
    return root;
}

}  // namespace
}  // namespace runtime

namespace platform {

GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent) {
    return runtime::cloneObject(original, parent, &position, &rotation);
}

GameObject* instantiate(const GameObject& original, Transform* parent) {
    return runtime::cloneObject(original, parent, nullptr, nullptr);
}

}  // namespace platform
