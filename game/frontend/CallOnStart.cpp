/*
 * Hands the bound onStart list to RunBindings from Start and keeps no other state.
 */
#include "game/frontend/CallOnStart.h"

namespace dt {

void CallOnStart::Describe(TypeBuilder<CallOnStart>& type) { type.Field("onStart", &CallOnStart::onStart, Required); }
DT_REGISTER_COMPONENT(CallOnStart)

void CallOnStart::Start() { RunBindings(onStart); }

} // namespace dt
