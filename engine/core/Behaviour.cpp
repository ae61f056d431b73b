/*
 * Forwards a behaviour's requests to the engine of its object: enabling goes to RefreshBehaviour,
 * routines and delayed calls to the routine scheduler. The scheduler is reached through Object(),
 * so the behaviour must be attached first.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

// Until created_ is set only the flag changes; RefreshBehaviour reads it once the object is
// active.
void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (created_) Object().GetEngine().RefreshBehaviour(*this);
}

void Behaviour::StartRoutine(Routine routine, const std::string& name) {
    Object().GetEngine().Routines().Start(*this, std::move(routine), name);
}

// The nearest type wins: the walk starts at the behaviour's own type and climbs its bases. A null
// type finds nothing and ends in the error line.
void Behaviour::StartRoutine(const std::string& name) {
    const TypeInfo* type = Type();
    const TypeInfo::RoutineOp* op = nullptr;
    for (const TypeInfo* t = type; t && !op; t = t->Base()) op = t->FindRoutine(name);
    if (!op) {
        Log::Error(TypeName() + ".StartRoutine on '" + Path() + "': no routine named '" + name + "'");
        return;
    }
    StartRoutine(op->make(*this), name);
}

void Behaviour::StopRoutines(const std::string& name) { Object().GetEngine().Routines().Stop(*this, &name); }
void Behaviour::StopAllRoutines() { Object().GetEngine().Routines().Stop(*this, nullptr); }

void Behaviour::Invoke(const std::string& operation, float seconds, float repeat) {
    Object().GetEngine().Routines().AddInvoke(*this, operation, seconds, repeat);
}
void Behaviour::CancelInvoke(const std::string& operation) { Object().GetEngine().Routines().CancelInvokes(*this, &operation); }
void Behaviour::CancelInvoke() { Object().GetEngine().Routines().CancelInvokes(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& operation) const {
    return Object().GetEngine().Routines().IsInvoking(*this, operation);
}

} // namespace dt
