/*
 * Runs operations on behaviours after a delay and drives coroutine routines across frames. Delayed
 * calls sit in a heap that runDueCalls empties up to the given game time. start gives a routine an
 * entry and runs it at once to its first wait; suspend then files it as a waiter for a physics
 * step or a frame, and the two resume methods wake the waiters. Entries are reused, so handles and
 * waiters carry a generation that must match. Routine frames come from free lists by size.
 */
#include "runtime/core/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/Log.h"
#include "runtime/core/World.h"

namespace platform {

// Routine frames: size classes of powers of two from 64 bytes to 4 KiB, each with a free
// list, so starting a routine in steady play reuses a frame instead of allocating.
namespace detail {
namespace {
constexpr std::size_t kMinClass = 6;   // 64 bytes
constexpr std::size_t kMaxClass = 12;  // 4096 bytes
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_free[kMaxClass + 1] = {};

// Rounds up to a power of two: 100 bytes gives class 7, a block of 128. A size above 4096 gives a
// class beyond kMaxClass, which bypasses the lists.
std::size_t sizeClass(std::size_t n) {
    std::size_t c = kMinClass;
    while ((std::size_t(1) << c) < n) ++c;
    return c;
}
}  // namespace

void* routineFrameAlloc(std::size_t size) {
    std::size_t c = sizeClass(size);
    if (c > kMaxClass) return ::operator new(size);
    if (FreeNode* n = g_free[c]) {
        // The link sits in the free block's own first bytes and is overwritten once the block is a
        // frame again. The lists have no lock, so frames must be made and freed on one thread.
        g_free[c] = n->next;
        return n;
    }
    return ::operator new(std::size_t(1) << c);
}

void routineFrameFree(void* p, std::size_t size) {
    std::size_t c = sizeClass(size);
    if (c > kMaxClass) {
        ::operator delete(p);
        return;
    }
    // The size must be the one given at allocation, or the block lands in the wrong class. Blocks
    // on a list are kept for reuse, not returned to the heap.
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[c];
    g_free[c] = n;
}
}  // namespace detail

void Wait::await_suspend(Routine::Handle h) const noexcept {
    if (auto* w = runtime::World::currentOrNull())
        w->scheduler().suspend(h.promise().entry, kind, seconds);
}

}  // namespace platform

namespace runtime {

using platform::WaitKind;

namespace {
bool later(const auto& a, const auto& b) {
    // The standard heap keeps its greatest element in front, so ordering by "later" puts the
    // earliest call there. Equal times fall back to the sequence number: the call scheduled first
    // runs first.
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

Scheduler::Scheduler() {
    // Entry 0 is never given to a routine, so index 0 can mean "none".
    entries_.resize(1);
    calls_.reserve(64);
    dueScratch_.reserve(64);
    physicsWaiters_.reserve(64);
    frameWaiters_.reserve(64);
    scratch_.reserve(64);
}

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    // A running routine is left alone, because destroying a coroutine that is not suspended is
    // undefined.
    for (std::uint32_t i = 1; i < entries_.size(); ++i)
        if (entries_[i].used && !entries_[i].running) release(i);
    calls_.clear();
    physicsWaiters_.clear();
    frameWaiters_.clear();
}

// --- delayed calls ------------------------------------------------------------------------
void Scheduler::callLater(platform::Behaviour& owner, platform::Name op, float seconds,
                          double now) {
    const platform::OpInfo* info = owner.type().findOp(op);
    if (!info) {
        platform::logError(platform::format("{0} has no operation \"{1}\" to call later",
                                            owner.type().name, op.text()));
        return;
    }
    // Called at game time 10 with 2.5 seconds, the call is due at 12.5. Zero or negative delays
    // are due at once but still wait for runDueCalls.
    calls_.push_back(Call{now + (seconds > 0 ? seconds : 0), nextSeq_++, owner, info});
    std::push_heap(calls_.begin(), calls_.end(), [](auto& a, auto& b) { return later(a, b); });
}

void Scheduler::cancelCalls(const platform::Behaviour& owner, platform::Name op) {
    // Only the owner is cleared. Removing the call would disturb the heap, while its unchanged
    // time and sequence keep the order valid; runDueCalls drops it when it comes up.
    for (auto& c : calls_)
        if (c.owner.get() == &owner && (op.empty() || c.op->id == op)) c.owner.reset();
}

bool Scheduler::isCallPending(const platform::Behaviour& owner, platform::Name op) const {
    for (const auto& c : calls_)
        if (c.owner.get() == &owner && (op.empty() || c.op->id == op)) return true;
    return false;
}

void Scheduler::runDueCalls(double gameTime) {
    auto cmp = [](auto& a, auto& b) { return later(a, b); };
    // Take every due call first: calls scheduled by these run no earlier than next frame.
    dueScratch_.clear();
    while (!calls_.empty() && calls_.front().due <= gameTime) {
        std::pop_heap(calls_.begin(), calls_.end(), cmp);
        dueScratch_.push_back(calls_.back());
        calls_.pop_back();
    }
    for (auto& c : dueScratch_) {
        platform::Behaviour* b = c.owner.get();
        if (!b) continue;  // destroyed or cancelled
        c.op->invoke(*b, platform::OpArg{});
    }
    dueScratch_.clear();
}

// --- routines -----------------------------------------------------------------------------
platform::RoutineHandle Scheduler::start(platform::Behaviour& owner, platform::Routine routine,
                                         int frame) {
    // Ownership of the coroutine passes to the entry here; release destroys it later.
    platform::Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t idx;
    if (!freeEntries_.empty()) {
        idx = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({});
        // Every entry may come free at once: the free list gets its room as entries are made,
        // not when many routines end in one frame.
        if (freeEntries_.capacity() < entries_.size()) freeEntries_.reserve(entries_.capacity());
    }
    Entry& e = entries_[idx];
    e.handle = h;
    e.owner = owner;
    e.ownerPtr = &owner;
    e.used = true;
    e.running = false;
    e.stopRequested = false;
    e.frame = frame;
    // Must be set before the first resume, since the routine's first wait passes this index to
    // suspend.
    h.promise().entry = idx;
    ++live_;
    // Built before resume, which may end the routine and raise the generation, or grow the table
    // and leave e dangling. A routine that ends in its first step thus returns a handle that stop
    // ignores.
    platform::RoutineHandle handle{idx, e.generation};
    resume(idx);
    return handle;
}

void Scheduler::resume(std::uint32_t idx) {
    {
        Entry& e = entries_[idx];
        // While this is set, stop and stopAll only request the end, so the frame is not destroyed
        // under its own running code.
        e.running = true;
        platform::Routine::Handle h = e.handle;
        h.resume();
    }
    Entry& e = entries_[idx];  // the table may have grown during the step
    e.running = false;
    if (e.handle.done() || e.stopRequested) release(idx);
}

void Scheduler::suspend(std::uint32_t idx, WaitKind kind, float seconds) {
    if (idx == 0 || idx >= entries_.size()) return;
    // Reached from within the routine's step, while resume is still on the stack.
    Entry& e = entries_[idx];
    if (e.stopRequested) return;  // ends when the step returns
    e.kind = kind;
    e.frame = curFrame_;
    switch (kind) {
        case WaitKind::Seconds:
            // A wait of no length still gives up the rest of this frame. At game time 10, a wait
            // of 0.5 is due at 10.5 and ends in the first later frame at or past that time.
            if (seconds <= 0) e.kind = WaitKind::Frame;
            e.due = curGame_ + seconds;
            break;
        case WaitKind::RealSeconds:
            if (seconds <= 0) e.kind = WaitKind::Frame;
            e.due = curReal_ + seconds;
            break;
        default:
            e.due = 0;
    }
    // The generation ties the waiter to this routine, so release need not search the lists: a
    // waiter of an ended routine is skipped when its turn comes.
    Waiter w{idx, e.generation};
    if (e.kind == WaitKind::PhysicsStep)
        physicsWaiters_.push_back(w);
    else
        frameWaiters_.push_back(w);
}

void Scheduler::release(std::uint32_t idx) {
    Entry& e = entries_[idx];
    if (!e.used) return;
    platform::Routine::Handle h = e.handle;
    e.handle = nullptr;
    e.used = false;
    e.owner.reset();
    e.ownerPtr = nullptr;
    if (++e.generation == 0) e.generation = 1;
    freeEntries_.push_back(idx);
    --live_;
    // Destroyed last: the destructors of the routine's locals may call back into the scheduler,
    // and by now the entry is already free and e is no longer used.
    if (h) h.destroy();
}

void Scheduler::stop(platform::RoutineHandle h) {
    if (h.index == 0 || h.index >= entries_.size()) return;
    Entry& e = entries_[h.index];
    // A handle to an ended routine does nothing, even if its entry now holds another one.
    if (!e.used || e.generation != h.generation) return;
    if (e.running)
        e.stopRequested = true;
    else
        release(h.index);
}

void Scheduler::stopAll(const platform::Behaviour& owner) {
    for (std::uint32_t i = 1; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.used) continue;
        // Compares the raw address, not the owner reference, which reads empty once the owner is
        // retired.
        if (e.ownerPtr != &owner) continue;
        if (e.running)
            e.stopRequested = true;
        else
            release(i);
    }
}

bool Scheduler::ready(const Entry& e, int frame, double gameTime, double realTime) const {
    switch (e.kind) {
        case WaitKind::Frame:
            // The frame must have advanced, so a routine that waits again cannot run twice in one
            // frame.
            return frame > e.frame;
        case WaitKind::Seconds:
            return frame > e.frame && gameTime >= e.due;
        case WaitKind::RealSeconds:
            return frame > e.frame && realTime >= e.due;
        case WaitKind::PhysicsStep:
            return true;
    }
    return false;
}

void Scheduler::resumePhysicsWaiters() {
    // Swapping empties the live list first, so a routine that waits for physics again during the
    // loop runs at the next step, not in this one. Both resume methods use scratch_, so neither
    // may be called from inside a routine's step.
    scratch_.swap(physicsWaiters_);
    for (const Waiter& w : scratch_) {
        Entry& e = entries_[w.entry];
        if (!e.used || e.generation != w.generation) continue;
        // The owner is gone, so the routine is destroyed instead of resumed into code that may use
        // it.
        if (!e.owner) {
            release(w.entry);
            continue;
        }
        resume(w.entry);
    }
    scratch_.clear();
}

void Scheduler::resumeFrameWaiters(int frame, double gameTime, double realTime) {
    scratch_.swap(frameWaiters_);
    for (const Waiter& w : scratch_) {
        Entry& e = entries_[w.entry];
        if (!e.used || e.generation != w.generation) continue;
        if (!e.owner) {
            release(w.entry);
            continue;
        }
        // Waiters not yet due go back on the live list in their old order, among those that
        // started waiting during this loop.
        if (ready(e, frame, gameTime, realTime))
            resume(w.entry);
        else
            frameWaiters_.push_back(w);
    }
    scratch_.clear();
}

}  // namespace runtime
