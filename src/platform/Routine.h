// Timed routines: C++20 coroutines owned by a behaviour. Frames come from a pool.
//
//   platform::Routine Life::StopSmokeCoroutine() {
//       co_await platform::seconds(0.1f);
//       ...
//   }
//   startRoutine(StopSmokeCoroutine());
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace platform {

namespace detail {
void* routineFrameAlloc(std::size_t size);
void routineFrameFree(void* p, std::size_t size);
}  // namespace detail

class Routine {
  public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t n) { return detail::routineFrameAlloc(n); }
        static void operator delete(void* p, std::size_t n) { detail::routineFrameFree(p, n); }

        // Index of the scheduler entry that runs this routine (0 before it starts).
        std::uint32_t entry = 0;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

enum class WaitKind : std::uint8_t { Seconds, RealSeconds, Frame, PhysicsStep };

struct Wait {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits this much game time (held while the time scale is 0). 0 or less: the next frame.
inline Wait seconds(float t) {
    return {WaitKind::Seconds, t};
}
// Waits this much unscaled real time.
inline Wait realSeconds(float t) {
    return {WaitKind::RealSeconds, t};
}
inline Wait nextFrame() {
    return {WaitKind::Frame, 0};
}
inline Wait nextPhysicsStep() {
    return {WaitKind::PhysicsStep, 0};
}

}  // namespace platform
