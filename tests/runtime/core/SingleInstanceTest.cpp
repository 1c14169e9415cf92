// Single-instance references: who keeps the reference when a second instance comes alive,
// and the reference's name in the state dump.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "support/TestWorld.h"

using platform::InstancePolicy;
using testing_support::TestWorld;

namespace {

// Loads two objects with the same component and checks which of them the shared static reference
// ends up with. Each Solo claims the reference in onCreate under the static policy and keeps the
// result in claimed. The parameterised test runs this once per policy, and the last test looks for
// the reference among the registered statics.
class Solo : public platform::Behaviour {
    SL_TYPE(Solo)
    static platform::Ref<Solo> inst;
    static InstancePolicy policy;
    bool claimed = false;
    void onCreate() override { claimed = platform::claimInstance(inst, *this, policy); }
};
SL_INSTANCE(Solo, inst)
InstancePolicy Solo::policy = InstancePolicy::LastWins;
SL_DESCRIBE(Solo, SL_FIELDS(claimed))

struct PolicyCase {
    const char* name;
    InstancePolicy policy;
    bool secondWins;
};

class SecondInstance : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(SecondInstance, KeepsOrLosesTheReferenceByPolicy) {
    // Must come before the load, because onCreate reads the static policy when it makes its claim.
    Solo::policy = GetParam().policy;
    TestWorld w;
    ASSERT_EQ(w.load(R"({"version":1,"objects":[
      {"id":"a","name":"First","components":[{"type":"Solo"}]},
      {"id":"b","name":"Second","components":[{"type":"Solo"}]}]})"),
              "");
    w.frame();
    auto* first = w.byId("a") ? w.byId("a")->getComponent<Solo>() : nullptr;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->claimed);
    const bool secondWins = GetParam().secondWins;
    // The loser under FirstStays goes with its whole object.
    EXPECT_EQ(platform::findByName("Second") != nullptr, secondWins);
    // The first object is alive under both policies: with LastWins only the reference moves on,
    // the earlier holder is not destroyed.
    if (secondWins)
        EXPECT_EQ(Solo::inst.get(), platform::findByName("Second")->getComponent<Solo>());
    else
        EXPECT_EQ(Solo::inst.get(), first);
    // Claiming again from the live instance is not a second copy.
    EXPECT_TRUE(platform::claimInstance(Solo::inst, *Solo::inst, InstancePolicy::FirstStays));
    // A claim that mistook the holder for a newcomer under FirstStays would take away the holder's
    // own object.
    EXPECT_NE(platform::findByName(secondWins ? "Second" : "First"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Policies, SecondInstance,
                         ::testing::Values(PolicyCase{"last_wins", InstancePolicy::LastWins, true},
                                           PolicyCase{"first_stays", InstancePolicy::FirstStays,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SingleInstance, ShowsInTheDumpUnderClassDotMember) {
    // No world is made here, so the entry has to come from the registration alone.
    const auto& statics = platform::registeredStatics();
    EXPECT_TRUE(std::any_of(statics.begin(), statics.end(),
                            [](const platform::FieldInfo& f) { return f.name == "Solo.inst"; }));
}

}  // namespace
