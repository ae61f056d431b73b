#pragma once
// Calls bound operations when a named input button goes down ("camera", "reset", "back"), so a
// keyboard key or a controller button does what an on-screen button does.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ButtonBinding.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class InputShortcut : public Behaviour {
public:
    std::string button = "back";
    std::vector<ButtonBinding> onPressed;
    static void Describe(TypeBuilder<InputShortcut>& type);
    void Update() override;
};

} // namespace dt
