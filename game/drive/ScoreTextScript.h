#pragma once
// A floating text (a score popping up): it drifts by a fixed step every frame, fades out over
// `fadeTime` seconds of game time and then removes its object.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class ScoreTextScript : public Behaviour {
public:
    float fadeTime = 1.0f;   // seconds from full opacity to gone

    static void Describe(TypeBuilder<ScoreTextScript>& type);
    void Start() override;
    void Update() override;

private:
    float startTime = 0.0f;          // game time at first tick
    Vector3 moveDirection{0, 0, 0};  // applied along the object's own axes every frame
    Ref<TextLabel> label;            // the label on this object
};

} // namespace dt
