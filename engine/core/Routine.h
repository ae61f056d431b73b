#pragma once
// Resumable routines as C++20 coroutines. A behaviour starts one (StartRoutine) and owns it: it
// ends when stopped, when the behaviour is destroyed or its object deactivated.
//
//   Routine Blink() { while (true) { co_await WaitSeconds(0.5f); Toggle(); } }
#include <coroutine>
#include <exception>
#include <memory>

namespace dt {

// Background work that a routine can wait on (a scene load).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return done_; }
    float Progress() const { return done_ ? 1.0f : progress_; }
    void SetProgress(float p) { progress_ = p; }
    void MarkDone() { done_ = true; }

private:
    bool done_ = false;
    float progress_ = 0.0f;
};

struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, EndOfFrame, Operation };
    Kind kind = Kind::None;
    double until = 0;      // game or real time at which the wait ends
    long long frame = 0;   // frame in which the wait began
    std::shared_ptr<AsyncOperation> operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resume on the next frame.
detail::WaitAwaiter NextFrame();
// Resume after this many seconds of game time (stands still at time scale 0).
detail::WaitAwaiter WaitSeconds(float seconds);
// Resume after this many seconds of real time (runs at time scale 0).
detail::WaitAwaiter WaitRealtime(float seconds);
// Resume at the end of this frame, after rendering.
detail::WaitAwaiter WaitEndOfFrame();
// Resume once the operation is done.
detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation);

} // namespace dt
