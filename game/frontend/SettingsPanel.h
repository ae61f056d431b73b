#pragma once
// The settings panel's read-outs: while shown it keeps its bars and labels in step with the
// GameSettings instance (the panel's buttons call GameSettings' operations directly).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class SettingsPanel : public Behaviour {
public:
    Ref<Slider> soundBar;
    Ref<Slider> musicBar;
    Ref<TextLabel> muteLabel;       // "SOUND ON" / "MUTED"
    Ref<TextLabel> controlsLabel;   // "TOUCH" / "TILT"
    Ref<TextLabel> cameraLabel;     // "CAMERA ON" / "CAMERA OFF"

    static void Describe(TypeBuilder<SettingsPanel>& type);
    void Update() override;
};

} // namespace dt
