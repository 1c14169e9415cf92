// The controller in steady play allocates nothing: walking, turning, crouching, jumping,
// the probes, the debounce routines, the sounds and the dust.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "../bench/AllocCounter.h"
#pragma GCC diagnostic pop
#include "LifeFixture.h"

namespace lifetest {
namespace {

using platform::Key;

// One round of play: walk right, turn and walk left, crouch-walk, stand, jump in place.
void playRound(LifeRig& r) {
    r.key(Key::D, true);
    r.steps(40);
    r.key(Key::D, false);
    r.key(Key::A, true);
    r.steps(40);
    r.life->onChrounch();
    r.steps(20);
    r.life->onChrounch();
    r.key(Key::A, false);
    r.steps(10);
    r.life->jump();
    r.life->disable_idle_jump();
    r.steps(40);
}

TEST(LifeSteady, PlayAllocatesNothingOnceWarm) {
    LifeRig r;
    r.build();
    r.start();
    r.settle();
    {
        // The counter is live in this program.
        const long long c0 = bench_alloc::count();
        ::operator delete(::operator new(16));
        ASSERT_GT(bench_alloc::count(), c0);
    }
    playRound(r);  // first use of every routine size, sound, particle ring and list
    const long long before = bench_alloc::count();
    playRound(r);
    EXPECT_EQ(bench_alloc::count() - before, 0);
    EXPECT_TRUE(r.life->groundedPlayer);
}

}  // namespace
}  // namespace lifetest
