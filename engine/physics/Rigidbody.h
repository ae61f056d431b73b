#pragma once
// A physics body for its scene object: the colliders on the object and on its children (down to
// the next Rigidbody) form its shape. Dynamic bodies move by the simulation and write their pose
// to the transform; kinematic ones follow the transform and push dynamic bodies out of the way.
// Units: kg, m, m/s, N.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"

namespace dt {

class Rigidbody : public Behaviour {
public:
    float mass = 1.0f;                 // kg
    bool isKinematic = false;          // may be switched at run time (field or SetKinematic)
    float drag = 0.0f;                 // linear damping, fraction of velocity lost per second (0..1)
    float angularDrag = 0.05f;
    Vector3 centerOfMass{0, 0, 0};     // in the object's frame, m
    Vector3 velocity{0, 0, 0};         // m/s after the last step; setting it sets the body's

    static void Describe(TypeBuilder<Rigidbody>& type);

    void SetKinematic(bool kinematic);
    Vector3 Velocity() const;              // m/s
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;       // degrees per second about each world axis
    void AddForce(const Vector3& force);   // N, for the next step
    void AddImpulse(const Vector3& impulse);
    // Places the body and its object at once, with zero velocities.
    void Teleport(const Vector3& position, const Quaternion& rotation);
    bool IsSleeping() const;
    // Stops all motion (velocities zero) without moving.
    void Stop();
    // Takes the transform's placement now, at rest (after the transform was moved from outside;
    // the next physics step would notice the move by itself).
    void SyncTransform();

    BodyId Handle() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsSystem;
    BodyId body_ = 0;
    bool registered_ = false;
    // What the world holds, to notice changes of the designer fields.
    float appliedMass_ = 0.0f;
    bool appliedKinematic_ = false;
    float appliedDrag_ = 0.0f;
    float appliedAngularDrag_ = 0.0f;
    Vector3 appliedCentre_{0, 0, 0};
    Vector3 lastVelocity_{0, 0, 0};
    Vector3 lastPosition_{0, 0, 0};
    Quaternion lastRotation_{1, 0, 0, 0};
    std::uint32_t syncedVersion_ = 0;   // the transform's version when its pose was last read
    // The body's pose as last written to the transform, and the transform's version right after.
    BodyId writtenBody_ = 0;
    std::uint32_t writtenVersion_ = 0;
    Vector3 writtenPosition_{0, 0, 0};
    Quaternion writtenRotation_{1, 0, 0, 0};
};

} // namespace dt
