#pragma once
// The taxi HUD's time bar: the slider on this object shows the share of the game time left,
// 1 when a game opens and 0 when the clock has run out.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class TimeUI : public Behaviour {
public:
    static void Describe(TypeBuilder<TimeUI>& type);
    void Start() override;
    void Update() override;

private:
    Ref<Slider> Timer;   // the slider on this object, taken on the first tick
};

} // namespace dt
