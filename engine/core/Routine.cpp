/*
 * Builds the wait descriptions that a routine hands to its scheduler through co_await; the clock
 * and frame are read when the function is called.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace dt {

namespace {
// A wait that begins now, in this frame.
detail::WaitAwaiter Begin(RoutineWait::Kind kind, double until = 0, std::shared_ptr<AsyncOperation> op = nullptr) {
    RoutineWait w;
    w.kind = kind;
    w.until = until;
    w.frame = Time::FrameCount();
    w.operation = std::move(op);
    return {w};
}
} // namespace

detail::WaitAwaiter NextFrame() { return Begin(RoutineWait::Kind::NextFrame); }

detail::WaitAwaiter WaitSeconds(float seconds) {
    // Called at game time 10.0 with 0.5 seconds, this gives a wait that ends at 10.5.
    return Begin(RoutineWait::Kind::GameTime, Time::GameTimeExact() + static_cast<double>(seconds));
}

detail::WaitAwaiter WaitRealtime(float seconds) {
    return Begin(RoutineWait::Kind::RealTime, Time::RealTimeExact() + static_cast<double>(seconds));
}

detail::WaitAwaiter WaitEndOfFrame() { return Begin(RoutineWait::Kind::EndOfFrame); }

// A null operation is accepted, and the scheduler treats it as already done.
detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
    return Begin(RoutineWait::Kind::Operation, 0, std::move(operation));
}

} // namespace dt
