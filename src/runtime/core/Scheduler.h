// Delayed calls by operation name and timed routines, both owned by behaviours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Routine.h"

namespace runtime {

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();

    // Delayed calls.
    void callLater(platform::Behaviour& owner, platform::Name op, float seconds, double now);
    void cancelCalls(const platform::Behaviour& owner, platform::Name op);
    bool isCallPending(const platform::Behaviour& owner, platform::Name op) const;
    // Calls due at or before gameTime, in due-time then scheduling order.
    void runDueCalls(double gameTime);

    // Routines.
    platform::RoutineHandle start(platform::Behaviour& owner, platform::Routine routine, int frame);
    void stop(platform::RoutineHandle h);
    void stopAll(const platform::Behaviour& owner);
    // Called from Wait::await_suspend inside a routine step.
    void suspend(std::uint32_t entry, platform::WaitKind kind, float seconds);
    void resumePhysicsWaiters();
    void resumeFrameWaiters(int frame, double gameTime, double realTime);

    // The frame and clocks of the step about to run, for routines that suspend in it.
    void setClockContext(int frame, double gameTime, double realTime) {
        curFrame_ = frame;
        curGame_ = gameTime;
        curReal_ = realTime;
    }

    std::size_t routineCount() const { return live_; }
    std::size_t pendingCallCount() const { return calls_.size(); }
    // Destroys every routine and call (world teardown).
    void clear();

  private:
    struct Call {
        double due;
        std::uint64_t seq;
        platform::Ref<platform::Behaviour> owner;
        const platform::OpInfo* op;
    };
    struct Entry {
        platform::Routine::Handle handle;
        platform::Ref<platform::Behaviour> owner;
        const platform::Behaviour* ownerPtr = nullptr;  // identity, valid while used
        std::uint32_t generation = 1;
        platform::WaitKind kind = platform::WaitKind::Frame;
        double due = 0;
        int frame = 0;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Waiter {
        std::uint32_t entry;
        std::uint32_t generation;
    };

    void resume(std::uint32_t index);
    void release(std::uint32_t index);
    bool ready(const Entry& e, int frame, double gameTime, double realTime) const;

    std::vector<Call> calls_;  // min-heap on (due, seq)
    std::vector<Call> dueScratch_;
    std::uint64_t nextSeq_ = 1;

    std::vector<Entry> entries_;  // index 0 unused
    std::vector<std::uint32_t> freeEntries_;
    std::vector<Waiter> physicsWaiters_, frameWaiters_, scratch_;
    std::size_t live_ = 0;
    // Context for suspend(): the frame and clocks of the step being run.
    int curFrame_ = -1;  // between frames: the frame that last ran
    double curGame_ = 0, curReal_ = 0;
};

}  // namespace runtime
