// Delayed calls, timed routines and the fixed physics step.
#include <gtest/gtest.h>

#include "platform/Routine.h"
#include "runtime/core/Probes.h"
#include "runtime/core/Scheduler.h"
#include "support/TestWorld.h"

using platform::GameObject;
using testing_support::TestWorld;

namespace {

// Drives the scheduler through TestWorld one frame at a time and checks when queued work runs. A
// Timed component notes what ran, with the frame number where order matters, and counts its ticks;
// Fixture puts one on a fresh object for each test. A test queues a delayed call or starts a
// routine, advances frames or seconds, then compares log and counters. The time scale is set
// through static calls, so a test that pauses sets it back to 1 before it expects progress.
class Timed : public platform::Behaviour {
    SL_TYPE(Timed)
  public:
    std::vector<std::string> log;
    int fired = 0;
    void fire() {
        ++fired;
        log.push_back("fire@" + std::to_string(platform::Time::frameCount()));
    }
    void other() { log.push_back("other"); }

    // The wait is taken by value, so the coroutine holds its own copy after the starting call has
    // returned.
    platform::Routine waits(platform::Wait first) {
        log.push_back("step1@" + std::to_string(platform::Time::frameCount()));
        co_await first;
        log.push_back("step2@" + std::to_string(platform::Time::frameCount()));
    }
    // Counts before it waits, so the start call itself gives one tick and each resumption adds one
    // more.
    platform::Routine forever() {
        for (;;) {
            ++ticks;
            co_await platform::nextFrame();
        }
    }
    // Stopping from inside marks the end only at the next suspension: "b" is still logged, and the
    // co_await is never resumed.
    platform::Routine stopsItself() {
        log.push_back("a");
        stopAllRoutines();
        log.push_back("b");  // the step in progress finishes
        co_await platform::nextFrame();
        log.push_back("never");
    }
    // Like forever(), the first count falls inside the start call, so the total is one more than
    // the physics steps that followed.
    platform::Routine physicsSteps() {
        for (;;) {
            ++physicsTicks;
            co_await platform::nextPhysicsStep();
        }
    }
    int ticks = 0;
    int physicsTicks = 0;
};
void Timed::describe(platform::TypeBuilder& t) {
    t.op("fire", &Timed::fire).op("other", &Timed::other);
}
SL_REGISTER(Timed)

struct Fixture {
    TestWorld w;
    // Members are initialised in declaration order, so the world must stay above the object and
    // the component made from it.
    GameObject* go = w.object("Timer");
    Timed* t = w.add<Timed>(go);
};

TEST(DelayedCalls, SeveralPendingOfOneNameAllRunInDueOrder) {
    Fixture f;
    // Two calls share a name and a due time, and a shorter one is queued between them. The shorter
    // one must come first in the log, and three entries show that the second "fire" did not
    // replace the first.
    f.t->callLater("fire", 0.1f);
    f.t->callLater("other", 0.05f);
    f.t->callLater("fire", 0.1f);
    EXPECT_TRUE(f.t->isCallPending("fire"));
    f.w.seconds(0.2f);
    EXPECT_EQ(f.t->fired, 2);
    ASSERT_EQ(f.t->log.size(), 3u);
    EXPECT_EQ(f.t->log[0], "other");
    EXPECT_FALSE(f.t->isCallPending("fire"));
}

TEST(DelayedCalls, DroppedWhenTheComponentIsDestroyed) {
    Fixture f;
    f.t->callLater("fire", 0.05f);
    // A second component with the same operation and delay shows that only the destroyed
    // component's calls are dropped, not all calls of that name.
    auto* other = f.w.add<Timed>(f.w.object("Other"));
    other->callLater("fire", 0.05f);
    platform::destroy(f.go);
    f.w.seconds(0.2f);
    EXPECT_EQ(other->fired, 1);
}

TEST(DelayedCalls, HeldWhileTimeScaleIsZero) {
    Fixture f;
    f.t->callLater("fire", 0.1f);
    platform::Time::setTimeScale(0);
    // A full second of frames adds nothing to scaled time, so the whole 0.1 s delay is still to
    // run when the scale returns to 1.
    f.w.seconds(1.0f);
    EXPECT_EQ(f.t->fired, 0);
    platform::Time::setTimeScale(1);
    f.w.seconds(0.2f);
    EXPECT_EQ(f.t->fired, 1);
}

TEST(DelayedCalls, UnknownOperationIsAnErrorNotACrash) {
    Fixture f;
    // The name is looked up when the call is queued: the error is in the log and nothing is
    // pending before a single frame has run.
    f.t->callLater("missing", 0.1f);
    EXPECT_TRUE(f.w.logged("has no operation \"missing\""));
    EXPECT_FALSE(f.t->isCallPending());
}

TEST(DelayedCalls, ZeroDelayRunsInTheSameFrameAfterFrameHooks) {
    Fixture f;
    f.w.frame();
    f.t->callLater("fire", 0);
    // One frame has to be enough. A zero delay put off to the following frame would leave the
    // count at 0 here.
    f.w.frame();
    EXPECT_EQ(f.t->fired, 1);
}

struct WaitCase {
    const char* name;
    platform::Wait wait;
    const char* second;  // frame at which the second step runs (first frame is 0)
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, FirstStepRunsInsideStartSecondAfterTheWait) {
    Fixture f;
    f.w.frame();  // frame 0 done; the next frame is 1
    f.t->startRoutine(f.t->waits(GetParam().wait));
    ASSERT_EQ(f.t->log.size(), 1u);
    EXPECT_EQ(f.t->log[0], "step1@1");
    // 40 frames are about 0.67 s, well past the longest wait of 0.25 s, so the log also shows that
    // the routine ended after its second step.
    f.w.frames(40);
    ASSERT_EQ(f.t->log.size(), 2u);
    EXPECT_EQ(f.t->log[1], GetParam().second);
}

// Started between frames 0 and 1 at t = 1/60. Frames of 1/60 s, physics every 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineWaits,
    ::testing::Values(WaitCase{"next_frame", platform::nextFrame(), "step2@1"},
                      WaitCase{"zero_seconds", platform::seconds(0), "step2@1"},
                      WaitCase{"negative_seconds", platform::seconds(-1), "step2@1"},
                      // due at 1/60 + 0.25 = 16/60: frame 15 ends at 16/60
                      WaitCase{"quarter_second", platform::seconds(0.25f), "step2@15"},
                      WaitCase{"real_seconds", platform::realSeconds(0.25f), "step2@15"},
                      // frame 1 (t 1/60..2/60) runs the first physics step, at 0.02
                      WaitCase{"physics_step", platform::nextPhysicsStep(), "step2@1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Routines, StoppedByDeactivationAndByDestroy) {
    Fixture f;
    f.t->startRoutine(f.t->forever());
    f.w.frames(3);
    int seen = f.t->ticks;
    EXPECT_EQ(seen, 4);  // one inside the start call, one per frame
    // Deactivating ends the routine for good; switching the object back on does not resume it, so
    // the tick count stays at 4.
    f.go->setActive(false);
    f.go->setActive(true);
    f.w.frames(3);
    EXPECT_EQ(f.t->ticks, seen);
    f.t->startRoutine(f.t->forever());
    // A count of one proves that the routine stopped by deactivation has left the scheduler and is
    // not merely idle.
    EXPECT_EQ(f.w.world().scheduler().routineCount(), 1u);
    platform::destroy(f.go);
    EXPECT_EQ(f.w.world().scheduler().routineCount(), 0u);
    // These frames would resume a routine of a destroyed component if the scheduler still held it.
    f.w.frames(3);
}

TEST(Routines, StopInsideAStepFinishesThatStep) {
    Fixture f;
    f.t->startRoutine(f.t->stopsItself());
    f.w.frames(3);
    EXPECT_EQ(f.t->log, (std::vector<std::string>{"a", "b"}));
}

TEST(Routines, StopOneByHandle) {
    Fixture f;
    auto h = f.t->startRoutine(f.t->forever());
    f.t->startRoutine(f.t->physicsSteps());
    f.t->stopRoutine(h);
    f.w.frames(6);  // 0.1 s: five physics steps
    // The stopped routine keeps the one tick from its start call. The other has one from its start
    // plus five from the physics steps, hence 6.
    EXPECT_EQ(f.t->ticks, 1);
    EXPECT_EQ(f.t->physicsTicks, 6);
}

TEST(Routines, HeldWhileTimeScaleIsZero) {
    Fixture f;
    f.t->startRoutine(f.t->waits(platform::seconds(0.1f)));
    platform::Time::setTimeScale(0);
    // Waits in seconds count scaled time, so the second step stays held for this whole second.
    f.w.seconds(1);
    EXPECT_EQ(f.t->log.size(), 1u);
    platform::Time::setTimeScale(1);
    f.w.seconds(0.2f);
    EXPECT_EQ(f.t->log.size(), 2u);
}

struct StepCase {
    float frameTime;
    float timeScale;
    int frames;
    int expectedSteps;
};

class PhysicsSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsSteps, CountFollowsTheScaledAccumulator) {
    TestWorld w;
    auto* r = w.add<probes::Recorder>(w.object("R"));
    platform::Time::setTimeScale(GetParam().timeScale);
    w.frames(GetParam().frames, GetParam().frameTime);
    EXPECT_EQ(r->physicsSteps, GetParam().expectedSteps);
}

// Expected steps are frames × frame time × scale / 0.02, rounded down. Four frames of 0.05 s give
// 2.5 steps each, so the remainder must carry over: dropping it would give 8 instead of 10. For
// the hitch, 1/3 s / 0.02 is 16.67, so 16 steps.
INSTANTIATE_TEST_SUITE_P(Clock, PhysicsSteps,
                         ::testing::Values(StepCase{1 / 60.f, 1, 60, 50},  // one second
                                           StepCase{1 / 60.f, 0, 60, 0},   // paused
                                           StepCase{1 / 60.f, 2, 30, 50},  // double speed
                                           StepCase{1 / 60.f, 0.5f, 60, 25},
                                           StepCase{0.02f, 1, 10, 10}, StepCase{0.05f, 1, 4, 10},
                                           // a 2 s hitch feeds at most 1/3 s of physics
                                           StepCase{2.0f, 1, 1, 16}));

// Thirty frames make 0.5 s on both clocks; the thirty paused ones add another 0.5 s to the
// unscaled clock alone.
TEST(Clock, GameTimeStopsRealTimeGoesOn) {
    TestWorld w;
    w.frames(30);
    platform::Time::setTimeScale(0);
    w.frames(30);
    EXPECT_NEAR(platform::Time::time(), 0.5f, 1e-4f);
    EXPECT_NEAR(platform::Time::unscaledTime(), 1.0f, 1e-4f);
    EXPECT_EQ(platform::Time::deltaTime(), 0.0f);
}

}  // namespace
