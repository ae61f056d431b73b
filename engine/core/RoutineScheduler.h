#pragma once
// Resumable routines and delayed calls of the behaviours of one engine.
//
// A routine entry is (owner handle, name, coroutine); it is resumed when its wait is over and is
// never resumed again once its owner is gone or it was stopped. Frames of finished or stopped
// routines are destroyed once no routine is running (a routine may stop itself). A delayed call
// is (owner, operation, due game time, repeat) and calls the bound operation by name.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace dt {

class Behaviour;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine to its first wait and keeps it; refused with an error line when the owner
    // is inactive or being destroyed.
    void Start(Behaviour& owner, Routine routine, const std::string& name);
    // Stops the owner's routines (only those started under `name` when it is given).
    void Stop(const Behaviour& owner, const std::string* name);
    // Resumes routines whose wait is over: the end-of-frame ones, or all the others.
    void Resume(bool endOfFrame);
    // Destroys the frames of stopped routines, unless a routine is running.
    void Purge();
    size_t Count() const { return routines_.size(); }
    // Destroys every routine frame (the engine's quit, before its services go).
    void DestroyAll();

    void AddInvoke(Behaviour& owner, const std::string& op, float delay, float repeat);
    void CancelInvokes(const Behaviour& owner, const std::string* name);
    bool IsInvoking(const Behaviour& owner, const std::string& name) const;
    // Calls the delayed calls that are due.
    void RunInvokes();

private:
    struct RoutineEntry {
        Handle owner;
        std::string name;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct InvokeEntry {
        Handle owner;
        std::string op;
        double due;
        float repeat;
        bool cancelled = false;
    };
    bool ResumeOne(Routine::Handle h, Handle owner);
    void MarkStopped(Routine::Handle h);

    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    int running_ = 0;
};

} // namespace dt
