#pragma once
// A raycast car: its Rigidbody (added when missing) is the chassis, each wheel a suspension ray
// with a spring and tyre grip. Move() sets the driver's controls, which act on every physics
// step while the controller is enabled; a disabled controller neither drives nor steers.
// Units: N for forces, m/s for speeds, degrees for angles. Forward is the object's +Z; a
// positive steering angle turns right (toward +X).
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/vehicle/VehicleWheel.h"

namespace dt {

class RaycastVehicle;
class Rigidbody;

class VehicleController : public Behaviour, public PhysicsStepListener {
public:
    float mass = 1200.0f;                     // kg, given to the Rigidbody
    Vector3 centreOfMass{0, 0.3f, 0};         // in the car's frame; low keeps it on its wheels
    std::vector<VehicleWheel> wheels;
    float engineForce = 6000.0f;              // total drive force at full throttle, N
    float brakeForce = 9000.0f;               // N at full brake
    float handbrakeForce = 20000.0f;          // N on the handbrake wheels
    float rollingResistance = 150.0f;         // N of brake while coasting
    float topSpeed = 30.0f;                   // m/s; no drive beyond it
    float maxReverseSpeed = 8.0f;             // m/s
    float maxSteerAngle = 30.0f;              // degrees at full steer
    float fullLockSpeed = 2.0f;               // m/s: up to this speed full steer reaches maxSteerAngle
    float steerAtTopSpeed = 1.0f;             // fraction of the lock left at top speed (1: same at any speed)
    float resetHeight = 0.5f;                 // ResetVehicle lifts the car by this much (m)
    float speed = 0.0f;                       // signed forward speed after the last step (read-only)

    static void Describe(TypeBuilder<VehicleController>& type);

    // steer -1 (left) .. 1 (right); throttle -1 (reverse) .. 1; brake and handbrake 0 .. 1.
    // Throttle against the direction of travel brakes first.
    void Move(float steer, float throttle, float brake, float handbrake);
    // Velocity along the car's forward axis, m/s, negative in reverse.
    float ForwardSpeed() const;
    float TopSpeed() const { return topSpeed; }
    // Steering angle of wheel i in degrees (0 for an index it does not have).
    float SteerAngle(int wheel) const;
    int WheelCount() const { return static_cast<int>(wheels.size()); }
    bool WheelGrounded(int wheel) const;
    // 0 while wheel i grips, toward 1 as it slides (spinning, locked or skidding sideways).
    float WheelSlip(int wheel) const;
    // Upright where it is (lifted by resetHeight), heading kept, at rest.
    void ResetVehicle();
    // Upright at `position` (lifted by resetHeight), facing `yawDegrees` (0 is +Z), at rest.
    void ResetOnto(const Vector3& position, float yawDegrees);
    // The steering lock in degrees at a forward speed: maxSteerAngle up to fullLockSpeed, then
    // falling linearly to steerAtTopSpeed of it at topSpeed.
    float SteerLock(float speed) const;
    // After the car was placed from outside: the body takes the placement at rest.
    void SyncTransform();
    Rigidbody* Body() const;

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void BeforePhysicsStep() override;
    void AfterPhysicsStep() override;
    ~VehicleController() override;

private:
    void EnsureVehicle();
    float steer_ = 0, throttle_ = 0, brake_ = 0, handbrake_ = 0;
    std::unique_ptr<RaycastVehicle> vehicle_;
    BodyId chassis_ = 0;
    PhysicsSystem* system_ = nullptr;
    mutable Ref<Rigidbody> body_;   // the chassis as last looked up
};

} // namespace dt
