/*
 * Turns its object about its own Y axis, by a random angle once in Start and then by a step scaled
 * with the frame time in each Update.
 */
#include "game/traffic/Rotateobject.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace dt {

void Rotateobject::Describe(TypeBuilder<Rotateobject>& type) { type.Field("speed", &Rotateobject::speed); }
DT_REGISTER_COMPONENT(Rotateobject)

void Rotateobject::Start() { GetTransform().Rotate(Vector3(0, Random::Range(0.0f, 360.0f), 0), Space::Self); }

// At speed 90 a frame of 1/60 s turns it by 1.5 degrees.
void Rotateobject::Update() { GetTransform().Rotate(Vector3(0, speed * Time::DeltaTime(), 0), Space::Self); }

} // namespace dt
