#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace dt {

detail::WaitAwaiter NextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = Time::FrameCount();
    return {w};
}

detail::WaitAwaiter WaitSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::GameTime;
    w.until = Time::GameTimeExact() + static_cast<double>(seconds);
    w.frame = Time::FrameCount();
    return {w};
}

detail::WaitAwaiter WaitRealtime(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until = Time::RealTimeExact() + static_cast<double>(seconds);
    w.frame = Time::FrameCount();
    return {w};
}

detail::WaitAwaiter WaitEndOfFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    w.frame = Time::FrameCount();
    return {w};
}

detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = std::move(operation);
    w.frame = Time::FrameCount();
    return {w};
}

} // namespace dt
