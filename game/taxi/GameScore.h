#pragma once
// The taxi HUD's delivery counter: the text label on this object shows the deliveries of the
// game so far.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class GameScore : public Behaviour {
public:
    static void Describe(TypeBuilder<GameScore>& type);
    void Start() override;
    void Update() override;

private:
    Ref<TextLabel> Score;   // the label on this object, taken on the first tick
};

} // namespace dt
