#pragma once
// UI widgets as components. They hold state in every backend; the GL backend draws them inside
// the rectangle of their UIRect on the nearest Canvas above them, and the pointer hits buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/ButtonBinding.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"

namespace dt {

// Screen space root: children lay out against the reference resolution, scaled to the window.
class Canvas : public Behaviour {
public:
    Vector2 referenceResolution{1280, 720};
    int32_t sortingOrder = 0;
    float bannerSpace = 0.0f;   // reference units kept free along the bottom for the advert banner
    static void Describe(TypeBuilder<Canvas>& type);
};

// Where a widget sits, relative to its parent rectangle (the canvas for top-level widgets):
// anchors in 0..1 of the parent, pivot in 0..1 of itself, position and size in reference pixels.
class UIRect : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{100, 100};
    static void Describe(TypeBuilder<UIRect>& type);
};

// Takes the pointer over its object's rectangle without doing anything: buttons beneath it
// (overlays, modal dialogs) are not hit.
class PointerBlocker : public Behaviour {
public:
    static void Describe(TypeBuilder<PointerBlocker>&) {}
};

// A filled rectangle (panels, backgrounds).
class Panel : public Behaviour {
public:
    Color color{0, 0, 0, 0.5f};
    static void Describe(TypeBuilder<Panel>& type);
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class TextLabel : public Behaviour {
public:
    std::string text;
    float opacity = 1.0f;   // 0..1, multiplies the colour's alpha
    Color color{1, 1, 1, 1};
    int32_t fontSize = 28;
    TextAlign alignment = TextAlign::Center;
    static void Describe(TypeBuilder<TextLabel>& type);
    void SetText(std::string t) { text = std::move(t); }
    const std::string& Text() const { return text; }
    void SetOpacity(float o);
};

// A bar or gauge with a value from 0 to 1.
// A bar filled to `value` (0..1). An interactable slider follows the pointer dragged along it
// and runs onValueChanged with its new value (bindings with "fromWidget" receive it).
class Slider : public Behaviour {
public:
    float value = 0.0f;
    Color fillColor{0.2f, 0.8f, 0.3f, 1};
    Color backgroundColor{0, 0, 0, 0.5f};
    bool interactable = false;
    std::vector<ButtonBinding> onValueChanged;
    static void Describe(TypeBuilder<Slider>& type);
    void SetValue(float v);
    float Value() const { return value; }
    // As the player moves it: sets the value and runs onValueChanged when it changed.
    void Slide(float v);
};

class SpriteImage : public Behaviour {
public:
    std::shared_ptr<Sprite> sprite;
    float fillAmount = 1.0f;   // 0..1: the part of the picture shown, from the left
    bool flipX = false;
    Color color{1, 1, 1, 1};
    static void Describe(TypeBuilder<SpriteImage>& type);
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    void SetFillAmount(float f);
    void SetFlip(bool flip) { flipX = flip; }
};

// Shows a run-time texture (the device camera) or, for 3D objects, sets a material's main texture.
class TextureWidget : public Behaviour {
public:
    std::shared_ptr<Sprite> placeholder;   // shown until a texture with pixels arrives
    bool flipX = false;                    // mirrors the texture left to right
    Ref<Camera> camera;                    // optional: shows this camera's picture (its targetSize)
    static void Describe(TypeBuilder<TextureWidget>& type);
    void SetFlip(bool horizontal) { flipX = horizontal; }
    void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }
    const std::shared_ptr<Texture>& MainTexture() const { return mainTexture_; }

private:
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Texture> mainTexture_;
};

// Animates its object's scale from `from` to `to` over `duration` seconds of real time.
class ScaleTween : public Behaviour {
public:
    Vector3 from{0, 0, 0};
    Vector3 to{1, 1, 1};
    float duration = 0.3f;
    bool playOnEnable = false;
    static void Describe(TypeBuilder<ScaleTween>& type);
    void OnEnable() override;
    void Update() override;
    void ResetToBeginning();
    void PlayForward();
    bool IsPlaying() const { return playing_; }
    float Factor() const { return factor_; }

private:
    void Apply();
    bool playing_ = false;
    float factor_ = 0.0f;
};

// An on/off switch: Flip (bind its Button's onClick to it) turns it over and runs
// onValueChanged with the new state (bindings with "fromWidget" receive it).
class Toggle : public Behaviour {
public:
    bool isOn = false;
    Ref<SceneObject> onMark;    // optional: shown while on
    std::vector<ButtonBinding> onValueChanged;
    static void Describe(TypeBuilder<Toggle>& type);
    void Flip();
    // Sets the state without running the bindings (to show a stored setting).
    void SetIsOn(bool on);
    void OnEnable() override;
};

class Button : public Behaviour {
public:
    std::vector<ButtonBinding> onClick;
    std::vector<ButtonBinding> onPress;     // pointer went down on it (pedals, steering buttons)
    std::vector<ButtonBinding> onRelease;   // pointer came up after a press
    bool interactable = true;
    static void Describe(TypeBuilder<Button>& type);
    // A full click: press and release on the button.
    void Click();
    void Press();
    void Release();
    bool IsHeld() const { return held_; }

private:
    bool held_ = false;
};

} // namespace dt
