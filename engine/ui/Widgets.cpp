/*
 * Registers the UI components with the type system and holds their behaviour. Each Describe ties a
 * name to a member, and those marked as operations can be invoked by name. User actions such as
 * Slide, Flip and Click run the component's bindings, while plain setters such as SetValue and
 * SetIsOn change state silently. ScaleTween is the one driven by time: Update advances a progress
 * factor and Apply turns it into the transform's scale.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace dt {

DT_REGISTER_ENUM(TextAlign, {"Left", 0}, {"Center", 1}, {"Right", 2})

void Canvas::Describe(TypeBuilder<Canvas>& type) {
    type.Field("referenceResolution", &Canvas::referenceResolution);
    type.Field("sortingOrder", &Canvas::sortingOrder);
    type.Field("bannerSpace", &Canvas::bannerSpace);
}
DT_REGISTER_COMPONENT(Canvas)

void UIRect::Describe(TypeBuilder<UIRect>& type) {
    type.Field("anchorMin", &UIRect::anchorMin);
    type.Field("anchorMax", &UIRect::anchorMax);
    type.Field("pivot", &UIRect::pivot);
    type.Field("position", &UIRect::position);
    type.Field("size", &UIRect::size);
}
DT_REGISTER_COMPONENT(UIRect)

void Panel::Describe(TypeBuilder<Panel>& type) { type.Field("color", &Panel::color); }
DT_REGISTER_COMPONENT(Panel)
DT_REGISTER_COMPONENT(PointerBlocker)

void TextLabel::Describe(TypeBuilder<TextLabel>& type) {
    type.Field("text", &TextLabel::text);
    type.Field("opacity", &TextLabel::opacity);
    type.Field("color", &TextLabel::color);
    type.Field("fontSize", &TextLabel::fontSize);
    type.Field("alignment", &TextLabel::alignment);
}
DT_REGISTER_COMPONENT(TextLabel)

void TextLabel::SetOpacity(float o) { opacity = std::isfinite(o) ? std::clamp(o, 0.0f, 1.0f) : 1.0f; }

void Slider::Describe(TypeBuilder<Slider>& type) {
    type.Field("value", &Slider::value);
    type.Field("fillColor", &Slider::fillColor);
    type.Field("backgroundColor", &Slider::backgroundColor);
    type.Field("interactable", &Slider::interactable);
    type.Field("onValueChanged", &Slider::onValueChanged);
    type.Operation("Slide", &Slider::Slide);
}
DT_REGISTER_COMPONENT(Slider)

void Slider::SetValue(float v) { value = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Compares after SetValue has clamped, so dragging past an end does not fire repeatedly: with
// value 1, Slide(1.4) stores 1 again and runs no bindings. The bindings receive the clamped value,
// not v.
void Slider::Slide(float v) {
    const float before = value;
    SetValue(v);
    if (value != before) RunBindings(onValueChanged, OperationArg::Number(value));
}

void Toggle::Describe(TypeBuilder<Toggle>& type) {
    type.Field("isOn", &Toggle::isOn);
    // A toggle may have no mark, which is why each use of onMark tests it first.
    type.Field("onMark", &Toggle::onMark, Optional);
    type.Field("onValueChanged", &Toggle::onValueChanged);
    type.Operation("Flip", &Toggle::Flip);
    // Unlike Flip, this sets the state without running onValueChanged.
    type.Operation("SetIsOn", &Toggle::SetIsOn);
}
DT_REGISTER_COMPONENT(Toggle)

void Toggle::SetIsOn(bool on) {
    isOn = on;
    if (onMark) onMark->SetActive(on);
}

// Brings the mark in line with isOn, which may have been filled in as a field without going
// through SetIsOn.
void Toggle::OnEnable() {
    if (onMark) onMark->SetActive(isOn);
}

void Toggle::Flip() {
    // The state changes first, so the bindings see and receive the new value.
    SetIsOn(!isOn);
    RunBindings(onValueChanged, OperationArg::Flag(isOn));
}

void SpriteImage::Describe(TypeBuilder<SpriteImage>& type) {
    type.Field("sprite", &SpriteImage::sprite);
    type.Field("fillAmount", &SpriteImage::fillAmount);
    type.Field("flipX", &SpriteImage::flipX);
    type.Field("color", &SpriteImage::color);
}
DT_REGISTER_COMPONENT(SpriteImage)

void SpriteImage::SetFillAmount(float f) { fillAmount = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

void TextureWidget::Describe(TypeBuilder<TextureWidget>& type) {
    type.Field("placeholder", &TextureWidget::placeholder);
    type.Field("camera", &TextureWidget::camera, Optional);
    type.Field("flipX", &TextureWidget::flipX);
}
DT_REGISTER_COMPONENT(TextureWidget)

void ScaleTween::Describe(TypeBuilder<ScaleTween>& type) {
    type.Field("from", &ScaleTween::from);
    type.Field("to", &ScaleTween::to);
    type.Field("duration", &ScaleTween::duration);
    type.Field("playOnEnable", &ScaleTween::playOnEnable);
    type.Operation("ResetToBeginning", &ScaleTween::ResetToBeginning);
    type.Operation("PlayForward", &ScaleTween::PlayForward);
}
DT_REGISTER_COMPONENT(ScaleTween)

void ScaleTween::OnEnable() {
    if (playOnEnable) {
        // The order matters: resetting clears playing_, so playing must be started afterwards.
        ResetToBeginning();
        PlayForward();
    }
}

// Applies at once, so the object takes the from scale without waiting for an Update.
void ScaleTween::ResetToBeginning() {
    factor_ = 0.0f;
    playing_ = false;
    Apply();
}

// Continues from the current factor_. After a finished run that is 1, so replaying from the start
// needs ResetToBeginning first.
void ScaleTween::PlayForward() { playing_ = true; }

void ScaleTween::Update() {
    if (!playing_) return;
    // With duration 0.5 and a frame of 0.1 s the factor grows by 0.2. A duration of zero or less
    // jumps straight to the end, which also avoids the division. Unscaled time keeps the tween
    // independent of the game's time scale.
    factor_ = duration > 0.0f ? std::min(1.0f, factor_ + Time::UnscaledDeltaTime() / duration) : 1.0f;
    // Stops before the last Apply, which still runs and lands exactly on factor 1.
    if (factor_ >= 1.0f) playing_ = false;
    Apply();
}

// Linear blend that replaces the local scale: from 0.8 to 1.2 at factor 0.25 gives 0.9.
void ScaleTween::Apply() { GetTransform().SetLocalScale(from + (to - from) * factor_); }

void Button::Describe(TypeBuilder<Button>& type) {
    type.Field("onClick", &Button::onClick);
    type.Field("onPress", &Button::onPress);
    type.Field("onRelease", &Button::onRelease);
    type.Field("interactable", &Button::interactable);
    type.Operation("Click", &Button::Click);
    type.Operation("Press", &Button::Press);
    type.Operation("Release", &Button::Release);
}
DT_REGISTER_COMPONENT(Button)

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    RunBindings(onClick);
}

void Button::Press() {
    if (!interactable || !IsActiveAndEnabled()) return;
    // Remembers that a press was accepted, so that Release can be paired with it.
    held_ = true;
    RunBindings(onPress);
}

void Button::Release() {
    // Tests only held_, not interactable: a button disabled while held down still runs onRelease,
    // so whatever onPress started can be ended. A release without an accepted press does nothing.
    if (!held_) return;
    // Cleared before the bindings run, so a Release made from inside them returns at once.
    held_ = false;
    RunBindings(onRelease);
}

} // namespace dt
