// The engine's tables behind physics handles: a handle finds its own record and nothing else,
// even once its slot is reused.
#include <gtest/gtest.h>

#include "runtime/physics/PhysicsSystem.h"

namespace physics_test {
namespace {

using platform::PhysicsHandle;
using runtime::HandleTable;

TEST(HandleTable, HandleFindsOnlyItsOwnRecord) {
    HandleTable<int> table;
    const PhysicsHandle first = table.add(1);
    const PhysicsHandle second = table.add(2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*table.find(first), 1);
    EXPECT_EQ(*table.find(second), 2);

    // The freed slot is handed out again; the old handle must not see the new record.
    table.remove(first);
    const PhysicsHandle reused = table.add(3);
    EXPECT_EQ(reused.slot, first.slot);
    EXPECT_EQ(table.find(first), nullptr);
    EXPECT_EQ(*table.find(reused), 3);
    table.remove(first);  // removing through a stale handle leaves the new record alone
    EXPECT_EQ(*table.find(reused), 3);

    EXPECT_EQ(table.find(PhysicsHandle{}), nullptr);
    EXPECT_EQ(table.find(PhysicsHandle{99, second.generation}), nullptr);

    table.clear();
    EXPECT_EQ(table.find(second), nullptr);
    EXPECT_EQ(table.find(reused), nullptr);
}

TEST(HandleTable, HandleOfAnotherTableFindsNothing) {
    // Two worlds each have their tables; a component carried from one to the other must not
    // reach a record of the second through the same slot.
    HandleTable<int> a, b;
    const PhysicsHandle inA = a.add(1);
    const PhysicsHandle inB = b.add(2);
    ASSERT_EQ(inA.slot, inB.slot);
    EXPECT_EQ(b.find(inA), nullptr);
    EXPECT_EQ(a.find(inB), nullptr);
}

}  // namespace
}  // namespace physics_test
