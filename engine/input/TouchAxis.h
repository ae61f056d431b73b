#pragma once
// An on-screen pedal or steering button: while its Button is held, the named input axis reads
// `value` (bind the Button's onPress to Press and onRelease to Release).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class TouchAxis : public Behaviour {
public:
    std::string axis = "throttle";
    float value = 1.0f;
    static void Describe(TypeBuilder<TouchAxis>& type);
    void Press();
    void Release();
    void OnDisable() override;
    bool IsHeld() const { return held_; }

private:
    bool held_ = false;
};

} // namespace dt
