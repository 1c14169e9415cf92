// Look-ups by type answer as a dynamic cast would, for every registered type: the answers are
// remembered per class in a small table, and a class that finds the table full is cast.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "runtime/core/Probes.h"
#include "support/TestWorld.h"

namespace {

using platform::Component;
using platform::isA;

struct Made {
    const platform::TypeInfo* type;
    std::unique_ptr<Component> component;
};

// One of every registered type, made but never put on an object (no hooks run).
std::vector<Made> oneOfEach() {
    std::vector<Made> all;
    for (const platform::TypeInfo* t : platform::allTypes())
        if (t->create) all.push_back({t, std::unique_ptr<Component>(t->create())});
    return all;
}

template <class T>
void expectSameAsCast(const std::vector<Made>& all, const char* what) {
    SCOPED_TRACE(what);
    int yes = 0;
    // Twice: the first pass fills the table, the second reads it back.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Made& m : all) {
            const bool cast = dynamic_cast<const T*>(m.component.get()) != nullptr;
            EXPECT_EQ(isA<T>(m.component.get()), cast) << m.type->name << " pass " << pass;
            yes += cast && pass == 0;
        }
    }
    EXPECT_GT(yes, 0) << "no registered type is one";
}

TEST(TypeLookup, EveryRegisteredTypeIsAnsweredAsADynamicCastWould) {
    const std::vector<Made> all = oneOfEach();
    // More classes than the table holds, so the full-table path is taken as well.
    ASSERT_GT(all.size(), 64u);
    expectSameAsCast<platform::Behaviour>(all, "Behaviour");
    expectSameAsCast<platform::Collider>(all, "Collider (an engine base)");
    expectSameAsCast<platform::BoxCollider>(all, "BoxCollider (one class)");
    expectSameAsCast<platform::Camera>(all, "Camera");
    expectSameAsCast<probes::Recorder>(all, "Recorder (a test's own)");
}

TEST(TypeLookup, GetComponentFindsTheFirstLiveMatchOnTheObject) {
    testing_support::TestWorld tw;
    platform::GameObject* go = tw.object("mixed");
    auto* plain = tw.add<probes::Plain>(go);
    auto* box = tw.add<platform::BoxCollider>(go);
    auto* rec = tw.add<probes::Recorder>(go);
    auto* sphere = tw.add<platform::SphereCollider>(go);
    EXPECT_EQ(go->getComponent<platform::Collider>(), box);
    EXPECT_EQ(go->getComponent<probes::Recorder>(), rec);
    EXPECT_EQ(go->getComponent<platform::Behaviour>(), plain);
    EXPECT_EQ(go->getComponent<platform::RigidBody>(), nullptr);
    std::vector<platform::Collider*> colliders;
    go->getComponents(colliders);
    EXPECT_EQ(colliders, (std::vector<platform::Collider*>{box, sphere}));
    // A destroyed component is passed over at once.
    platform::destroy(box);
    EXPECT_EQ(go->getComponent<platform::Collider>(), sphere);
}

}  // namespace
