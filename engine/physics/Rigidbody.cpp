/*
 * The scene's side of a simulated body: methods act on the PhysicsWorld at once, while edits to
 * the public fields wait for PhysicsSystem's next sync. Enabling registers the component, but the
 * body is made only at a sync; until then forces are dropped and velocity queries return zero.
 * Methods that change the world also update the matching applied or last copies, so the sync does
 * not send the same change again.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace dt {

void Rigidbody::Describe(TypeBuilder<Rigidbody>& type) {
    type.Field("mass", &Rigidbody::mass);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("drag", &Rigidbody::drag);
    type.Field("angularDrag", &Rigidbody::angularDrag);
    type.Field("centerOfMass", &Rigidbody::centerOfMass);
    type.Field("velocity", &Rigidbody::velocity);
    type.Operation("Stop", &Rigidbody::Stop);
    type.Operation("SyncTransform", &Rigidbody::SyncTransform);
}

namespace {
PhysicsWorld* WorldOf(const Rigidbody& rb) {
    // No handle means no body yet. FindService is used so that a mere query does not create the
    // service.
    if (!rb.Handle()) return nullptr;
    auto* system = rb.Object().GetEngine().FindService<PhysicsSystem>();
    return system ? &system->World() : nullptr;
}
} // namespace

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (PhysicsWorld* w = WorldOf(*this)) {
        w->SetKinematic(body_, kinematic);
        appliedKinematic_ = kinematic;
    }
}

Vector3 Rigidbody::Velocity() const {
    PhysicsWorld* w = WorldOf(*this);
    return w ? w->LinearVelocity(body_) : Vector3(0.0f);
}

void Rigidbody::SetVelocity(const Vector3& v) {
    // Before the body exists this still counts, because the sync that makes it sends a non-zero
    // velocity.
    velocity = lastVelocity_ = v;
    if (PhysicsWorld* w = WorldOf(*this)) w->SetLinearVelocity(body_, v);
}

Vector3 Rigidbody::AngularVelocity() const {
    PhysicsWorld* w = WorldOf(*this);
    // The world works in radians per second, callers get degrees: 3.1416 becomes about 180.
    return w ? w->AngularVelocity(body_) * math::Rad2Deg : Vector3(0.0f);
}

void Rigidbody::AddForce(const Vector3& force) {
    if (PhysicsWorld* w = WorldOf(*this)) w->AddForce(body_, force);
}

void Rigidbody::AddImpulse(const Vector3& impulse) {
    if (PhysicsWorld* w = WorldOf(*this)) w->AddImpulse(body_, impulse);
}

void Rigidbody::Teleport(const Vector3& position, const Quaternion& rotation) {
    Transform& t = GetTransform();
    t.SetPositionAndRotation(position, rotation);
    if (PhysicsWorld* w = WorldOf(*this)) {
        // syncedVersion_ is left behind, so the next sync reads the pose once more, finds it equal
        // to these and does not move the body.
        lastPosition_ = t.Position();
        lastRotation_ = t.Rotation();
        w->SetPose(body_, lastPosition_, lastRotation_, true);
    }
    velocity = lastVelocity_ = Vector3(0.0f);
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* w = WorldOf(*this);
    return w && w->IsSleeping(body_);
}

void Rigidbody::Stop() {
    velocity = lastVelocity_ = Vector3(0.0f);
    if (PhysicsWorld* w = WorldOf(*this)) {
        w->SetLinearVelocity(body_, Vector3(0.0f));
        w->SetAngularVelocity(body_, Vector3(0.0f));
    }
}

void Rigidbody::SyncTransform() {
    Transform& t = GetTransform();
    Teleport(t.Position(), t.Rotation());
}

void Rigidbody::OnEnable() { PhysicsSystem::Of(Object().GetEngine()).Register(this); }

void Rigidbody::OnDisable() {
    // Of would create the service, so it is reached only when there is something to unregister.
    if (registered_) PhysicsSystem::Of(Object().GetEngine()).Unregister(this);
}

Rigidbody::~Rigidbody() {
    if (registered_ && Engine::HasCurrent())
        if (auto* system = Object().GetEngine().FindService<PhysicsSystem>()) system->Unregister(this);
}

DT_REGISTER_COMPONENT(Rigidbody)

} // namespace dt
