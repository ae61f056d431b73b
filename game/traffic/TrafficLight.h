#pragma once
// One signal head at a junction: lights its green, amber and red lamps in turn on a timer of game
// time (so it stands still while the game is paused). The heads of one junction share a cycle;
// the heads of the cross road carry an offset of half the cycle, so one road shows green and
// amber while the other shows red. The signals are for the eye: AI cars do not stop at them.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace dt {

enum class SignalState : int32_t { Green = 0, Amber = 1, Red = 2 };

class TrafficLight : public Behaviour {
public:
    Ref<MeshRenderer> greenLamp;
    Ref<MeshRenderer> amberLamp;
    Ref<MeshRenderer> redLamp;
    float greenSeconds = 8.0f;    // seconds of each phase; red lasts the rest of the cycle
    float amberSeconds = 2.0f;
    float redSeconds = 10.0f;
    float offsetSeconds = 0.0f;   // where in its cycle the head starts
    Color greenColor{0.2f, 1.0f, 0.4f, 1};
    Color amberColor{1.0f, 0.68f, 0.05f, 1};
    Color redColor{1.0f, 0.12f, 0.08f, 1};
    Color offColor{0.1f, 0.1f, 0.11f, 1};
    SignalState state = SignalState::Green;   // the phase shown (kept up by the head)

    // The phase at `seconds` into a cycle of the given lengths (a cycle of no length stays red).
    static SignalState PhaseAt(float seconds, float green, float amber, float red);

    static void Describe(TypeBuilder<TrafficLight>& type);
    void Start() override;
    void Update() override;

private:
    void Show();
    float elapsed_ = 0.0f;
};

} // namespace dt
