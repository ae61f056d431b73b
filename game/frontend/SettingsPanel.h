#pragma once
// The settings panel: its buttons step the choices of the GameSettings instance (the one that
// survives scene loads, so buttons bind to the panel, not to a scene's own settings object),
// and while shown it keeps its bars and labels in step with them.
#include <string>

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
    Ref<Toggle> muteToggle;         // optional: shows the stored state
    Ref<Toggle> cameraToggle;       // optional
    Ref<TextLabel> ghostLabel;      // optional: "GHOST ON" / "GHOST OFF"
    Ref<Toggle> ghostToggle;        // optional
    Ref<TextLabel> antiAliasingLabel;   // optional: "ANTI-ALIAS ON" / "ANTI-ALIAS OFF"
    Ref<Toggle> antiAliasingToggle;     // optional

    static void Describe(TypeBuilder<SettingsPanel>& type);
    void Update() override;

    void SoundUp();
    void SoundDown();
    void MusicUp();
    void MusicDown();
    void ToggleMute();
    void ToggleCameraBackground();
    void SelectTouchControls();
    void SelectTiltControls();
    // For sliders, toggles and buttons that hand over a value: volumes 0..1, "touch" or "tilt".
    void SetSoundVolume(float value);
    void SetMusicVolume(float value);
    void SetMute(bool mute);
    void SetCameraBackground(bool on);
    void SetGhost(bool on);
    void SetAntiAliasing(bool on);
    void SetControls(const std::string& name);
};

} // namespace dt
