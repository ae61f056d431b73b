#pragma once
// Calls bound operations when a named input button goes down ("camera", "reset", "back", ...),
// so a keyboard key or a controller button does what an on-screen button does. A shortcut can
// follow the screen it belongs to: with `onlyWhileActive` set it works only while that object
// (typically the on-screen button it mirrors) is active in the hierarchy, and never while one
// of `notWhileActive` (a dialog or panel on top) is.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ButtonBinding.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class InputShortcut : public Behaviour {
public:
    std::string button = "back";
    std::vector<ButtonBinding> onPressed;
    Ref<SceneObject> onlyWhileActive;
    std::vector<Ref<SceneObject>> notWhileActive;

    static void Describe(TypeBuilder<InputShortcut>& type);
    void Update() override;
    // Whether a press would run the bindings now.
    bool Armed() const;
};

} // namespace dt
