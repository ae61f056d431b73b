#pragma once
// One call that a button, a shortcut or a trigger makes: a bound operation of a component, as
// designer data {"target": "@Path:Type", "call": "Operation"}. An operation that takes one
// argument gets it from the scene ("argument": 0.5, true or "text") or from the widget that runs
// the binding ("fromWidget": true: a slider's value, a toggle's state).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/OperationArg.h"
#include "engine/core/Ref.h"

namespace dt {

struct ButtonBinding {
    Ref<Component> target;
    std::string call;
    OperationArg argument;     // kind None: no argument from the scene
    bool fromWidget = false;
};

DT_DECLARE_CODEC(ButtonBinding)

// Calls each binding in order (on a copy: a call may change the list or destroy its owner); a
// binding whose target is gone logs one error line and the next one runs.
// `widget` is the value of the widget that runs them (none for a plain button).
void RunBindings(const std::vector<ButtonBinding>& bindings, const OperationArg& widget = {});

} // namespace dt
