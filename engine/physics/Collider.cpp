/*
 * Ties a collider's place in the physics system to its component's life: enabling registers it,
 * disabling or destroying unregisters it. In between, moves and field edits merely queue it, while
 * SyncTransform writes the pose of a static body at once.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace dt {

void Collider::Describe(TypeBuilder<Collider>& type) {
    type.Field("center", &Collider::center);
    type.Field("isTrigger", &Collider::isTrigger);
    type.Operation("SyncTransform", &Collider::SyncTransform);
}

Rigidbody* Collider::AttachedRigidbody() const { return id_ ? owner_ : nullptr; }

void Collider::SyncTransform() {
    // Zero for a collider on a rigidbody, whose pose is not set from here.
    if (!ownStatic_) return;
    if (auto* system = Object().GetEngine().FindService<PhysicsSystem>()) {
        lastPosition_ = GetTransform().Position();
        lastRotation_ = GetTransform().Rotation();
        system->World().SetPose(ownStatic_, lastPosition_, lastRotation_, true);
    }
}

void Collider::FieldsEdited() {
    if (registered_ && system_) system_->Queue(*this);
}

// There is no null check, so the watch may fire only while system_ is set.
void Collider::MoveWatch::TransformMoved() { collider->system_->Queue(*collider); }

void Collider::OnEnable() { PhysicsSystem::Of(Object().GetEngine()).Register(this); }

void Collider::OnDisable() {
    if (registered_) PhysicsSystem::Of(Object().GetEngine()).Unregister(this);
}

Collider::~Collider() {
    // The engine may already be gone at destruction, so it is checked before being reached through
    // the object.
    if (registered_ && Engine::HasCurrent())
        if (auto* system = Object().GetEngine().FindService<PhysicsSystem>()) system->Unregister(this, false);
}

DT_REGISTER_COMPONENT(Collider)

} // namespace dt
