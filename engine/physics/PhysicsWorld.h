#pragma once
// A physics world stepped at a fixed step. Bodies carry colliders; a static body's colliders
// stand alone in the world, a dynamic or kinematic body's solid colliders form one compound shape.
// Trigger colliders overlap without contact response and are diffed every step into enter, stay
// and exit reports; solid colliders that start touching give a contact report. Reports are
// collected during Step() and stay readable until the next Step().
//
// Poses are those of the body's origin (its scene object), not of its centre of mass.
// Every call that names a handle that is gone does nothing (queries return defaults).
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace dt {

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldDesc& desc = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    float FixedStep() const;
    void SetGravity(glm::vec3 gravity);

    // One fixed step: simulation, then the trigger and contact reports of that step.
    void Step();
    std::uint64_t StepCount() const;

    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);   // its colliders go with it, without reports
    bool HasBody(BodyId body) const;

    // Adds a collider to a body; returns 0 when the body is gone or the shape cannot go on it
    // (a plane on a moving body, a non-positive size).
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    void RemoveCollider(ColliderId collider);   // no exit report for the overlaps it had
    bool HasCollider(ColliderId collider) const;
    BodyId ColliderBody(ColliderId collider) const;
    std::uint64_t ColliderUser(ColliderId collider) const;
    bool IsTrigger(ColliderId collider) const;

    BodyKind Kind(BodyId body) const;
    std::uint64_t BodyUser(BodyId body) const;
    // Switches between dynamic and kinematic at run time; a body made dynamic wakes and falls.
    void SetKinematic(BodyId body, bool kinematic);
    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;
    // Moves the centre of mass (body frame) while the origin stays where it is.
    void SetCentreOfMass(BodyId body, glm::vec3 centre);
    glm::vec3 CentreOfMass(BodyId body) const;
    void SetDamping(BodyId body, float linear, float angular);

    // Places the body. `teleport` also zeroes its velocities; a kinematic body moved without it
    // takes the velocity of the move, so it pushes what it meets.
    void SetPose(BodyId body, glm::vec3 position, glm::quat rotation, bool teleport = true);
    glm::vec3 Position(BodyId body) const;
    glm::quat Rotation(BodyId body) const;
    // Position, rotation and linear velocity of a body read at once (what a step writes back).
    struct BodyState {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 velocity{0.0f};
    };
    BodyState State(BodyId body) const;

    glm::vec3 LinearVelocity(BodyId body) const;     // of the centre of mass, m/s
    glm::vec3 AngularVelocity(BodyId body) const;    // rad/s
    void SetLinearVelocity(BodyId body, glm::vec3 velocity);
    void SetAngularVelocity(BodyId body, glm::vec3 velocity);
    void AddForce(BodyId body, glm::vec3 force);     // N, at the centre of mass, for the next step
    void AddImpulse(BodyId body, glm::vec3 impulse); // N s, at the centre of mass
    bool IsSleeping(BodyId body) const;

    const std::vector<TriggerEvent>& TriggerEvents() const;
    const std::vector<ContactEvent>& ContactEvents() const;

    // Nearest hit along the ray within maxDistance. Triggers are skipped unless asked for;
    // `ignore` skips one body (a car looking ahead past itself).
    std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  bool hitTriggers = false, BodyId ignore = 0) const;

    std::size_t BodyCount() const;
    std::size_t ColliderCount() const;

    struct Impl;
    Impl& Internals() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dt
