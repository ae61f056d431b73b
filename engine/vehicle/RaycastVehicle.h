#pragma once
// A raycast car on a dynamic body of a PhysicsWorld: each wheel is a suspension ray cast down
// from its mount point, with spring, damper and tyre grip; drive wheels push with the engine
// force, steer wheels turn by the steering angle. The chassis' mass and centre of mass are those
// of its body (BodyDesc). Forward is the body's +Z, up +Y, right +X; a positive steering angle
// turns toward +X (to the right).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace dt {

struct WheelDesc {
    glm::vec3 position{0.0f};          // mount point (top of the suspension) in the body's frame, m
    float radius = 0.35f;              // m
    float suspensionRestLength = 0.3f; // m
    float maxSuspensionTravel = 0.3f;  // m, how far the spring may compress
    float suspensionStiffness = 25.0f; // (m/s^2) per metre of compression, per unit of chassis mass
    float dampingCompression = 2.5f;   // damper while compressing
    float dampingRelaxation = 3.5f;    // damper while extending
    float maxSuspensionForce = 1.0e5f; // N
    float frictionSlip = 2.0f;         // tyre grip: friction coefficient at the contact
    float rollInfluence = 0.1f;        // 0: side forces at the ground (rolls easily), 1: at the centre of mass
    bool steer = false;
    bool drive = false;
    bool handbrake = false;            // the handbrake acts on this wheel
};

struct VehicleDesc {
    std::vector<WheelDesc> wheels;
};

class RaycastVehicle {
public:
    // The chassis must be a dynamic (or kinematic) body of `world`; the vehicle keeps it awake.
    RaycastVehicle(PhysicsWorld& world, BodyId chassis, const VehicleDesc& desc);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    // False once the chassis body or the world has gone; every other call then does nothing.
    bool Attached() const;
    BodyId Chassis() const;
    std::size_t WheelCount() const;

    void SetEngineForce(float newtons);    // total, shared evenly by the drive wheels; negative reverses
    void SetBrake(float newtons);          // on every wheel
    void SetHandbrake(float newtons);      // added on the handbrake wheels
    void SetSteering(float degrees);       // on the steer wheels
    float SteeringDegrees(std::size_t wheel) const;

    // Velocity along the chassis' forward axis, m/s; negative when rolling backwards.
    float ForwardSpeed() const;
    bool WheelInContact(std::size_t wheel) const;
    // How far the tyre slides: 0 while its grip holds, toward 1 the more the force it is asked
    // for exceeds its grip (0 off the ground). From the last step.
    float WheelSlip(std::size_t wheel) const;
    glm::vec3 WheelPosition(std::size_t wheel) const;   // world centre of the wheel
    glm::quat WheelRotation(std::size_t wheel) const;   // world, with steering and spin
    // Forget the suspension state; call after teleporting the chassis.
    void ResetSuspension();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace dt
