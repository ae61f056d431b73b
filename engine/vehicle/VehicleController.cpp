/*
 * Turns the driver's controls into drive, brake and steering of a RaycastVehicle on each physics
 * step. Move only stores the controls; BeforePhysicsStep builds the vehicle for the current body
 * when needed and applies them, and AfterPhysicsStep copies the resulting speed and wheel poses
 * out. The vehicle is built once the Rigidbody has a body handle, so until then the queries answer
 * 0 or false.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/RaycastVehicle.h"

namespace dt {

void VehicleController::Describe(TypeBuilder<VehicleController>& type) {
    type.Field("mass", &VehicleController::mass);
    type.Field("centreOfMass", &VehicleController::centreOfMass);
    type.Field("wheels", &VehicleController::wheels);
    type.Field("engineForce", &VehicleController::engineForce);
    type.Field("brakeForce", &VehicleController::brakeForce);
    type.Field("handbrakeForce", &VehicleController::handbrakeForce);
    type.Field("rollingResistance", &VehicleController::rollingResistance);
    type.Field("topSpeed", &VehicleController::topSpeed);
    type.Field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
    type.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    type.Field("fullLockSpeed", &VehicleController::fullLockSpeed);
    type.Field("steerAtTopSpeed", &VehicleController::steerAtTopSpeed);
    type.Field("resetHeight", &VehicleController::resetHeight);
    type.Field("speed", &VehicleController::speed);
    type.Operation("ResetVehicle", &VehicleController::ResetVehicle);
    type.Operation("SyncTransform", &VehicleController::SyncTransform);
}

namespace {
// std::clamp would let NaN through, so NaN and infinities become 0: an infinite throttle means no
// throttle, not a full one.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
} // namespace

// The values hold until the next call, so a caller that stops driving has to send zeros, as
// VehicleInput does when disabled.
void VehicleController::Move(float steer, float throttle, float brake, float handbrake) {
    steer_ = Clamp(steer, -1.0f, 1.0f);
    throttle_ = Clamp(throttle, -1.0f, 1.0f);
    brake_ = Clamp(brake, 0.0f, 1.0f);
    handbrake_ = Clamp(handbrake, 0.0f, 1.0f);
}

float VehicleController::ForwardSpeed() const { return vehicle_ ? vehicle_->ForwardSpeed() : 0.0f; }

float VehicleController::SteerAngle(int wheel) const {
    if (!vehicle_ || wheel < 0) return 0.0f;
    return vehicle_->SteeringDegrees(static_cast<std::size_t>(wheel));
}

bool VehicleController::WheelGrounded(int wheel) const {
    return vehicle_ && wheel >= 0 && vehicle_->WheelInContact(static_cast<std::size_t>(wheel));
}

float VehicleController::WheelSlip(int wheel) const {
    return vehicle_ && wheel >= 0 ? vehicle_->WheelSlip(static_cast<std::size_t>(wheel)) : 0.0f;
}

Rigidbody* VehicleController::Body() const {
    // Kept while it lives: the AI asks every step, and a look-up casts every component.
    if (Rigidbody* rb = body_.Get(); rb && !rb->IsBeingDestroyed()) return rb;
    Rigidbody* rb = GetComponent<Rigidbody>();
    body_ = rb;
    return rb;
}

// The mass and centre of mass are copied to the Rigidbody here once; the raycast vehicle takes
// them from the body, not from this component.
void VehicleController::OnCreate() {
    Rigidbody* rb = Body();
    if (!rb) rb = Object().AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->centerOfMass = centreOfMass;
    system_ = &PhysicsSystem::Of(Object().GetEngine());
    system_->AddListener(this);
}

void VehicleController::OnDisable() {
    // Let go of the controls at once: no drive, wheels straight, only rolling resistance.
    if (vehicle_) {
        vehicle_->SetEngineForce(0.0f);
        vehicle_->SetSteering(0.0f);
        vehicle_->SetHandbrake(0.0f);
        vehicle_->SetBrake(rollingResistance);
    }
}

void VehicleController::OnDestroy() {
    if (system_) system_->RemoveListener(this);
    // Cleared so that the destructor does not remove the listener again; the destructor covers an
    // object whose OnDestroy did not run.
    system_ = nullptr;
    vehicle_.reset();
}

VehicleController::~VehicleController() {
    if (system_) system_->RemoveListener(this);
}

void VehicleController::EnsureVehicle() {
    Rigidbody* rb = Body();
    BodyId body = rb ? rb->Handle() : 0;
    // Nothing to do while the handle is unchanged and either a vehicle exists for it or there is
    // no body. A new handle drops the old vehicle and builds another, and only then are the wheel
    // settings read again.
    if (body == chassis_ && (vehicle_ || !body)) return;
    vehicle_.reset();
    chassis_ = body;
    if (!body) return;
    VehicleDesc desc;
    for (const VehicleWheel& w : wheels) {
        WheelDesc d;
        // The wheel's position is its centre with the spring at rest length, while WheelDesc wants
        // the top of the suspension. A centre at y 0.35 with a distance of 0.3 is mounted at 0.65.
        d.position = w.position + Vector3(0, std::max(w.suspensionDistance, 0.0f), 0);
        d.radius = w.radius;
        d.suspensionRestLength = w.suspensionDistance;
        d.maxSuspensionTravel = w.suspensionTravel;
        d.suspensionStiffness = w.spring;
        d.dampingRelaxation = w.damper;
        // Compression is damped less than extension: a damper of 3.5 gives 2.45 here.
        d.dampingCompression = w.damper * 0.7f;
        d.frictionSlip = w.grip;
        d.rollInfluence = w.rollInfluence;
        d.steer = w.steer;
        d.drive = w.drive;
        d.handbrake = w.handbrake;
        desc.wheels.push_back(d);
    }
    vehicle_ = std::make_unique<RaycastVehicle>(system_->World(), body, desc);
}

float VehicleController::SteerLock(float v) const {
    const float a = std::fabs(v);
    // The last test also keeps the division below from a zero or negative range.
    if (!std::isfinite(a) || a <= fullLockSpeed || topSpeed <= fullLockSpeed) return maxSteerAngle;
    const float f = std::clamp((a - fullLockSpeed) / (topSpeed - fullLockSpeed), 0.0f, 1.0f);
    // With a lock of 30 degrees, full lock up to 2 m/s, a top speed of 30 and steerAtTopSpeed 0.4,
    // 16 m/s gives f = 0.5 and a lock of 30 * 0.7 = 21 degrees.
    return maxSteerAngle * (1.0f + (std::clamp(steerAtTopSpeed, 0.0f, 1.0f) - 1.0f) * f);
}

void VehicleController::BeforePhysicsStep() {
    EnsureVehicle();
    if (!vehicle_) return;
    // Repeated on each step because EnsureVehicle may have just built a vehicle that OnDisable
    // never saw.
    if (!IsActiveAndEnabled()) {
        vehicle_->SetEngineForce(0.0f);
        vehicle_->SetSteering(0.0f);
        vehicle_->SetHandbrake(0.0f);
        vehicle_->SetBrake(rollingResistance);
        return;
    }
    const float v = vehicle_->ForwardSpeed();
    float drive = 0.0f;
    float brake = brake_ * brakeForce;
    if (throttle_ > 0.0f) {
        // Throttle against the motion brakes until the car is within 1 m/s of standstill, then
        // drives. At -5 m/s a throttle of 0.5 brakes with 4500 N of 9000; the harder of pedal and
        // throttle counts, not their sum.
        if (v < -1.0f) brake = std::max(brake, throttle_ * brakeForce);
        else if (v < topSpeed) drive = throttle_ * engineForce;
    } else if (throttle_ < 0.0f) {
        if (v > 1.0f) brake = std::max(brake, -throttle_ * brakeForce);
        else if (v > -maxReverseSpeed) drive = throttle_ * engineForce;
    }
    if (handbrake_ > 0.5f) drive = 0.0f;
    // Also reached with the throttle held at top speed, where drive is 0, so the car slows gently
    // back below the limit.
    if (drive == 0.0f && brake == 0.0f) brake = rollingResistance;
    vehicle_->SetEngineForce(drive);
    vehicle_->SetBrake(brake);
    vehicle_->SetHandbrake(handbrake_ * handbrakeForce);
    vehicle_->SetSteering(steer_ * SteerLock(v));
}

void VehicleController::AfterPhysicsStep() {
    if (!vehicle_ || !vehicle_->Attached()) return;
    speed = vehicle_->ForwardSpeed();
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (Transform* visual = wheels[i].visual.Get())
            visual->SetPositionAndRotation(vehicle_->WheelPosition(i), vehicle_->WheelRotation(i));
}

void VehicleController::SyncTransform() {
    if (Rigidbody* rb = Body()) rb->SyncTransform();
    // The stored suspension state belongs to the old place and would not fit the new one.
    if (vehicle_) vehicle_->ResetSuspension();
    speed = 0.0f;
}

void VehicleController::ResetOnto(const Vector3& position, float yawDegrees) {
    const float yaw = std::isfinite(yawDegrees) ? glm::radians(yawDegrees) : 0.0f;
    Quaternion upright = glm::angleAxis(yaw, Vector3(0, 1, 0));
    Vector3 at = position + Vector3(0, resetHeight, 0);
    Transform& t = GetTransform();
    // With a Rigidbody the move goes through the body; the transform is set directly only without
    // one.
    if (Rigidbody* rb = Body()) rb->Teleport(at, upright);
    else {
        t.SetPosition(at);
        t.SetRotation(upright);
    }
    if (vehicle_) vehicle_->ResetSuspension();
    speed = 0.0f;
}

void VehicleController::ResetVehicle() {
    Transform& t = GetTransform();
    Vector3 forward = t.Forward();
    forward.y = 0.0f;
    if (glm::length(forward) < 1e-3f) {
        // Nose straight up or down: the roof (or floor) shows where it was heading.
        forward = t.Up();
        forward.y = 0.0f;
    }
    // x comes first because yaw 0 faces +Z: a forward of (1, 0, 0) gives 90 degrees. Without any
    // level direction the yaw falls back to 0.
    const float yaw = glm::length(forward) < 1e-3f ? 0.0f : std::atan2(forward.x, forward.z);
    ResetOnto(t.Position(), glm::degrees(yaw));
}

DT_REGISTER_COMPONENT(VehicleController)

} // namespace dt
