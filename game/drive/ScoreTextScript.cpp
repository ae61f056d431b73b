#include "game/drive/ScoreTextScript.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace dt {

void ScoreTextScript::Describe(TypeBuilder<ScoreTextScript>& type) {
    type.Field("fadeTime", &ScoreTextScript::fadeTime);
}
DT_REGISTER_COMPONENT(ScoreTextScript)

void ScoreTextScript::Start() {
    label = GetComponent<TextLabel>();
    startTime = Time::GameTime();
    // The step is fixed now, from this frame's duration, so the drift per frame stays the same.
    const float f = Time::DeltaTime();
    const float r1 = Random::Range(-0.5f, 0.5f);
    const float r2 = Random::Range(0.1f, 0.4f);
    moveDirection = {r1 * f, r2 * f, 0.0f};
    if (!label) throw std::runtime_error("no TextLabel on its object");
}

void ScoreTextScript::Update() {
    GetTransform().Translate(moveDirection, Space::Self);
    // A fade time of 0 or less means gone at once (and no division by zero).
    const float opacity = fadeTime > 0.0f ? 1.0f - (Time::GameTime() - startTime) / fadeTime : 0.0f;
    label->SetOpacity(opacity);
    if (opacity <= 0.0f) Object().GetEngine().Destroy(&Object());
}

} // namespace dt
