#pragma once
// A prop that cars knock over: it rests as a kinematic body until a car (tag "Player" or
// "AICars") enters a sphere trigger of triggerRadius around it, and is a dynamic body from then
// on. Every contact with such a car plays a random clip of the "HitClips" resources; 5 s of game
// time after the first one, `holder` (or else the prop itself) is removed with all below it.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace dt {

class ActivateOnCollision : public Behaviour {
public:
    Ref<Rigidbody> rBody;                              // empty: the body on this object
    Ref<SphereCollider> triggerCol;                    // the proximity sphere, made on the first tick
    float triggerRadius = 1.0f;                        // in this object's units
    std::vector<std::shared_ptr<SoundClip>> hitClips;  // every clip under "HitClips"
    Ref<SceneObject> holder;                           // what is removed; empty: this object

    static void Describe(TypeBuilder<ActivateOnCollision>& type);
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(Collision& collision) override;

    Routine SelfDestruct();

    Ref<AudioSource> aSource;
    bool active = false;   // the removal countdown has started
};

} // namespace dt
