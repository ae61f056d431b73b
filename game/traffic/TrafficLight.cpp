/*
 * Runs a clock round a green, amber and red cycle and colours three lamps to match. Start sets the
 * clock from the offset and paints the lamps; Update advances the clock and repaints only when the
 * phase changes. PhaseAt alone turns time into a phase, for Update and Show alike.
 */
#include "game/traffic/TrafficLight.h"

#include <cmath>

#include "engine/core/Time.h"

namespace dt {

DT_REGISTER_ENUM(SignalState, {"Green", 0}, {"Amber", 1}, {"Red", 2})

void TrafficLight::Describe(TypeBuilder<TrafficLight>& type) {
    type.Field("greenLamp", &TrafficLight::greenLamp, Required);
    type.Field("amberLamp", &TrafficLight::amberLamp, Required);
    type.Field("redLamp", &TrafficLight::redLamp, Required);
    type.Field("greenSeconds", &TrafficLight::greenSeconds);
    type.Field("amberSeconds", &TrafficLight::amberSeconds);
    type.Field("redSeconds", &TrafficLight::redSeconds);
    type.Field("offsetSeconds", &TrafficLight::offsetSeconds);
    type.Field("greenColor", &TrafficLight::greenColor);
    type.Field("amberColor", &TrafficLight::amberColor);
    type.Field("redColor", &TrafficLight::redColor);
    type.Field("offColor", &TrafficLight::offColor);
    type.Field("state", &TrafficLight::state);
}
DT_REGISTER_COMPONENT(TrafficLight)

SignalState TrafficLight::PhaseAt(float seconds, float green, float amber, float red) {
    // Negative lengths count as none, so a mistyped phase cannot turn the cycle backwards.
    green = std::max(green, 0.0f);
    amber = std::max(amber, 0.0f);
    red = std::max(red, 0.0f);
    const float cycle = green + amber + red;
    // The negated comparison also catches a NaN cycle, for which every ordered comparison is
    // false.
    if (!(cycle > 0.0f) || !std::isfinite(cycle) || !std::isfinite(seconds)) return SignalState::Red;
    float t = std::fmod(seconds, cycle);
    // fmod keeps the sign of its first argument: in a cycle of 20 s, -3 stays -3 and becomes 17
    // here.
    if (t < 0.0f) t += cycle;
    // A phase includes its start but not its end: with 8, 2 and 10 s, t = 8 is already amber and t
    // = 10 already red.
    if (t < green) return SignalState::Green;
    if (t < green + amber) return SignalState::Amber;
    return SignalState::Red;
}

void TrafficLight::Start() {
    elapsed_ = offsetSeconds;
    // Painting cannot be left to Update: `state` begins as Green, so a head that starts in green
    // would see no change there.
    Show();
}

void TrafficLight::Update() {
    elapsed_ += Time::DeltaTime();
    // Keep the clock within one cycle, so that float precision does not wear away over a long game.
    const float cycle = std::max(greenSeconds, 0.0f) + std::max(amberSeconds, 0.0f) + std::max(redSeconds, 0.0f);
    if (cycle > 0.0f && std::isfinite(cycle) && elapsed_ >= cycle) elapsed_ = std::fmod(elapsed_, cycle);
    const SignalState now = PhaseAt(elapsed_, greenSeconds, amberSeconds, redSeconds);
    if (now != state) {
        state = now;
        Show();
    }
}

void TrafficLight::Show() {
    state = PhaseAt(elapsed_, greenSeconds, amberSeconds, redSeconds);
    greenLamp->color = state == SignalState::Green ? greenColor : offColor;
    amberLamp->color = state == SignalState::Amber ? amberColor : offColor;
    redLamp->color = state == SignalState::Red ? redColor : offColor;
}

} // namespace dt
