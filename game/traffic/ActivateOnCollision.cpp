/*
 * Sets up a resting prop so that an approaching car frees it and a hit makes it sound and then
 * vanish. Start builds what the callbacks rely on: the clip list, an audio source and the trigger
 * sphere. OnTriggerEnter releases the body before the car touches it, and OnCollisionEnter plays a
 * clip and starts SelfDestruct, with `active` holding it to one countdown.
 */
#include "game/traffic/ActivateOnCollision.h"

#include <algorithm>

#include "engine/audio/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"

namespace dt {

void ActivateOnCollision::Describe(TypeBuilder<ActivateOnCollision>& type) {
    type.Field("rBody", &ActivateOnCollision::rBody)
        .Field("triggerCol", &ActivateOnCollision::triggerCol)
        .Field("triggerRadius", &ActivateOnCollision::triggerRadius)
        .Field("hitClips", &ActivateOnCollision::hitClips)
        .Field("holder", &ActivateOnCollision::holder)
        .Field("aSource", &ActivateOnCollision::aSource)
        .Field("active", &ActivateOnCollision::active);
    type.RoutineOperation("SelfDestruct", &ActivateOnCollision::SelfDestruct);
}
DT_REGISTER_COMPONENT(ActivateOnCollision)

namespace {
bool IsCar(const SceneObject& o) { return o.CompareTag("Player") || o.CompareTag("AICars"); }
} // namespace

void ActivateOnCollision::Start() {
    hitClips = Resources::LoadAll<SoundClip>("HitClips");
    // The audio source exists only when there are clips, so OnCollisionEnter tests the same list
    // before it uses aSource.
    if (!hitClips.empty()) {
        // A prop is heard from where it stands.
        aSource = Object().AddComponent<AudioSource>();
        aSource->spatial = true;
    }
    if (!rBody) rBody = GetComponent<Rigidbody>();
    auto* sphere = Object().AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = triggerRadius;
    triggerCol = sphere;
}

void ActivateOnCollision::OnTriggerEnter(Collider& other) {
    if (!IsCar(other.Object())) return;
    rBody->SetKinematic(false);
    // The sphere has no more use once the body is free. Get() covers a second entry after it has
    // gone.
    if (SphereCollider* sphere = triggerCol.Get()) Object().GetEngine().DestroyImmediate(sphere);
}

void ActivateOnCollision::OnCollisionEnter(Collision& collision) {
    if (!IsCar(collision.Object())) return;
    if (!hitClips.empty()) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(hitClips.size(), INT32_MAX));
        aSource->PlayOneShot(At(hitClips, Random::Range(0, count)));
    }
    if (!active) {
        active = true;
        StartRoutine(SelfDestruct(), "SelfDestruct");
    }
}

Routine ActivateOnCollision::SelfDestruct() {
    co_await WaitSeconds(5.0f);
    Engine& engine = Object().GetEngine();
    // The holder is read after the wait, so a change made during those 5 s still counts.
    if (SceneObject* h = holder.Get()) engine.DestroyImmediate(h);
    else engine.DestroyImmediate(&Object());
}

} // namespace dt
