/*
 * Keeps the routines and delayed calls of behaviours and runs those that are due. Start runs a
 * routine to its first wait, and later Resume passes compare the wait stored in its promise with
 * the clock and frame count. Stopping or cancelling only marks an entry; Purge and the end of
 * RunInvokes do the removal, so the loops can go by index while the code they call adds or stops
 * entries. Owners are held as handles and resolved again before each use in a pass.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/FaultReport.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

RoutineScheduler::~RoutineScheduler() { DestroyAll(); }

// Must not be called from inside a routine, because destroying a coroutine that is not suspended
// is undefined behaviour.
void RoutineScheduler::DestroyAll() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
}

// A refused routine is still owned by the parameter, whose destructor frees the coroutine frame.
void RoutineScheduler::Start(Behaviour& owner, Routine routine, const std::string& name) {
    if (!routine) return;
    if (!owner.Object().ActiveInHierarchy() || owner.IsBeingDestroyed()) {
        Log::Error(fmt::format("{}.StartRoutine on '{}': the object is inactive", owner.TypeName(), owner.Path()));
        return;
    }
    routines_.push_back({owner.GetHandle(), name, routine.Release(), false});
    // A new coroutine is suspended at its very start, so this resume runs the first part of its
    // body. If it already ends there, the entry is only marked and stays until a purge.
    ResumeOne(routines_.back().handle, owner.GetHandle());
}

void RoutineScheduler::MarkStopped(Routine::Handle h) {
    for (auto& e : routines_)
        if (e.handle == h) e.stopped = true;
}

// Resumes one routine; true while it goes on. The entry may move while it runs (a routine can
// start others), so it is found again by its coroutine handle.
bool RoutineScheduler::ResumeOne(Routine::Handle h, Handle owner) {
    auto* b = static_cast<Behaviour*>(HandleTable::Resolve(owner));
    // Clears the wait that has just ended; the next co_await stores a new one in the promise.
    h.promise().wait = RoutineWait{};
    // A counter and not a flag, because a routine that starts another one nests this call.
    ++running_;
    h.resume();
    --running_;
    // An exception in the body does not leave resume(); the promise stores it, and it ends the
    // routine here.
    if (h.promise().error) {
        ReportFault(b, "routine", h.promise().error);
        h.promise().error = nullptr;
        MarkStopped(h);
        return false;
    }
    if (h.done()) {
        MarkStopped(h);
        return false;
    }
    return true;
}

void RoutineScheduler::Resume(bool endOfFrame) {
    const long long frame = Time::FrameCount();
    const double game = Time::GameTimeExact();
    const double real = Time::RealTimeExact();
    const size_t n = routines_.size();   // routines started meanwhile wait for the next pass
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].stopped) continue;
        if (!HandleTable::Resolve(routines_[i].owner)) {
            routines_[i].stopped = true;
            continue;
        }
        // The wait lives in the coroutine frame, so this reference holds even if routines_
        // reallocates, but it must not be used after the resume below.
        const RoutineWait& w = routines_[i].handle.promise().wait;
        bool due = false;
        using K = RoutineWait::Kind;
        if (endOfFrame) {
            due = w.kind == K::EndOfFrame;
        } else {
            switch (w.kind) {
            case K::None: due = true; break;
            // A wait begun in frame 7 is due from frame 8 on. The timed waits make the same check,
            // so WaitSeconds(0) also skips to a later frame.
            case K::NextFrame: due = frame > w.frame; break;
            case K::GameTime: due = game >= w.until && frame > w.frame; break;
            case K::RealTime: due = real >= w.until && frame > w.frame; break;
            case K::EndOfFrame: due = false; break;
            case K::Operation: due = !w.operation || w.operation->IsDone(); break;
            }
        }
        if (due) ResumeOne(routines_[i].handle, routines_[i].owner);
    }
    Purge();
}

void RoutineScheduler::Purge() {
    if (running_ != 0) return;
    // Frames are destroyed only after their entries are gone, because that runs the destructors of
    // the coroutine's locals, which should find the list consistent.
    std::vector<Routine::Handle> dead;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [&](const RoutineEntry& e) {
                                       if (e.stopped) dead.push_back(e.handle);
                                       return e.stopped;
                                   }),
                    routines_.end());
    for (auto h : dead) h.destroy();
}

// A null name matches all of the owner's routines. A routine may stop itself this way: it runs on
// to its next suspension and is then not resumed.
void RoutineScheduler::Stop(const Behaviour& owner, const std::string* name) {
    const Handle h = owner.GetHandle();
    for (auto& e : routines_)
        if (e.owner == h && (!name || e.name == *name)) e.stopped = true;
}

void RoutineScheduler::AddInvoke(Behaviour& owner, const std::string& op, float delay, float repeat) {
    const TypeInfo* type = owner.Type();
    if (!type || (!type->FindOperation(op) && !type->FindRoutine(op))) {
        Log::Error(fmt::format("{}.Invoke on '{}': no operation named '{}'", owner.TypeName(), owner.Path(), op));
        return;
    }
    // A negative delay counts as zero, and a repeat of zero or less means a single call.
    invokes_.push_back({owner.GetHandle(), op, Time::GameTimeExact() + std::max(0.0f, delay), repeat, false});
}

void RoutineScheduler::CancelInvokes(const Behaviour& owner, const std::string* name) {
    const Handle h = owner.GetHandle();
    for (auto& e : invokes_)
        if (e.owner == h && (!name || e.op == *name)) e.cancelled = true;
}

bool RoutineScheduler::IsInvoking(const Behaviour& owner, const std::string& name) const {
    const Handle h = owner.GetHandle();
    for (const auto& e : invokes_)
        if (!e.cancelled && e.owner == h && e.op == name) return true;
    return false;
}

void RoutineScheduler::RunInvokes() {
    const double now = Time::GameTimeExact();
    const size_t n = invokes_.size();   // calls added meanwhile run from the next frame on
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > now) continue;
        auto* owner = static_cast<Behaviour*>(HandleTable::Resolve(invokes_[i].owner));
        if (!owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        // The name is copied because the operation may add calls and so reallocate invokes_.
        const std::string op = invokes_[i].op;
        // The entry is updated before the call, so the operation can cancel its own repetition or
        // schedule itself anew. The next time counts from the due time and not from now: due 2.0
        // with repeat 0.5, run at 2.1, is next due at 2.5. Each pass makes at most one call per
        // entry, so missed repeats catch up over later passes.
        if (invokes_[i].repeat > 0.0f) invokes_[i].due += invokes_[i].repeat;
        else invokes_[i].cancelled = true;
        Engine::CallOperation(*owner, op);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

} // namespace dt
