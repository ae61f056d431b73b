#pragma once
// One call that a button, a shortcut or a trigger makes: a bound operation of a component, as
// designer data {"target": "@Path:Type", "call": "Operation"}.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace dt {

struct ButtonBinding {
    Ref<Component> target;
    std::string call;
};

DT_DECLARE_CODEC(ButtonBinding)

// Calls each binding in order (on a copy: a call may change the list or destroy its owner); a
// binding whose target is gone logs one error line and the next one runs.
void RunBindings(const std::vector<ButtonBinding>& bindings);

} // namespace dt
