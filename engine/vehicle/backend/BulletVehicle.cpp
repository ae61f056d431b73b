/*
 * Puts a car on top of Bullet's btRaycastVehicle, where each wheel is a ray cast down from the
 * chassis instead of a body of its own. The constructor copies the wheel descriptions, builds the
 * raycaster and the vehicle around the chassis and adds the vehicle to the Bullet world as an
 * action, so suspension and tyre forces are worked out inside the world's step. Between steps the
 * setters spread control values over the wheels and the queries read what the last step left. A
 * null `vehicle` means there is no car: the queries then return neutral values and no setter
 * reaches Bullet.
 */
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/physics/backend/BulletWorld.h"
#include "engine/vehicle/RaycastVehicle.h"

namespace dt {
namespace {

// False for NaN and for both infinities; the control setters ignore such values, which would
// otherwise spread through the chassis' motion.
bool Finite(float v) { return std::isfinite(v); }
// The same bits: a control set again to the value it has leaves the wheels as they are.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Suspension rays: nearest solid hit that is not the car itself. Static ground is handed to the
// vehicle as one fixed body, since Bullet's car expects a rigid body under each wheel.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {
        // Mass 0 gives the body zero inverse mass and inertia, so no wheel impulse can move it.
        ground_.setMassProps(0, btVector3(0, 0, 0));
        ground_.updateInertiaTensor();
    }

    // Bullet calls this with a ray from the wheel's mount down to the tyre's lowest reach. Null
    // means the wheel hangs in the air, and `result` is then left untouched; a non-null return
    // counts as ground contact.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& f, const btVector3& t, const btCollisionObject* s)
                : ClosestRayResultCallback(f, t), self(s) {}
            const btCollisionObject* self;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                // A mount can lie inside the chassis, whose own shape would then be taken for the
                // ground.
                if (proxy->m_clientObject == self) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to, self_);
        // The ray poses as a dynamic body, so it meets only objects whose own mask accepts dynamic
        // bodies.
        cb.m_collisionFilterGroup = GroupDynamic;
        cb.m_collisionFilterMask = GroupDynamic | GroupStatic | GroupKinematic;
        world_->rayTest(from, to, cb);
        if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        // The fraction is of the whole ray, which is rest length plus radius. With 0.3 and 0.35 m,
        // a hit at 0.8 lies 0.52 m below the mount, and Bullet takes the spring length as 0.52 -
        // 0.35 = 0.17 m.
        result.m_distFraction = cb.m_closestHitFraction;
        // upcast gives null for a collision object that is not a rigid body; ground_ then stands
        // in for it.
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (body) return const_cast<btRigidBody*>(body);
        return &ground_;
    }

private:
    btDynamicsWorld* world_;
    const btCollisionObject* self_;
    btEmptyShape groundShape_;
    // Declared after groundShape_, whose address it holds, so the shape is destroyed last.
    btRigidBody ground_{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape_)};
};

} // namespace

// The state behind one car. The world keeps raw pointers to this object and to its vehicle, so
// both have to be taken out of the world before they are freed.
struct RaycastVehicle::Impl : VehicleLink {
    // Not owned; null when construction found no rigid body, and again after Detach.
    PhysicsWorld::Impl* world = nullptr;
    BodyId chassis = 0;
    // Seconds per physics step, taken from the world; ApplyBrakes needs it to turn a force into an
    // impulse.
    float step = 0.02f;
    // In the order they were added to Bullet, so an index here is also Bullet's wheel index.
    std::vector<WheelDesc> wheels;
    std::unique_ptr<WheelRaycaster> raycaster;
    // Declared after the raycaster it points to, so that it is destroyed first.
    std::unique_ptr<btRaycastVehicle> vehicle;
    float brake = 0.0f;
    float handbrake = 0.0f;
    float engineForce = 0.0f;   // as last spread over the driven wheels (they start at 0)
    int driven = 0;             // wheels with drive

    BodyId Chassis() const override { return chassis; }

    // The action leaves the world while the vehicle still exists, and the vehicle goes before the
    // raycaster it uses. A second call does nothing. The world's `vehicles` list is not touched
    // here.
    void Detach() override {
        if (!world) return;
        if (vehicle) world->world->removeAction(vehicle.get());
        vehicle.reset();
        raycaster.reset();
        world = nullptr;
    }

    // Foot brake and handbrake add up on wheels flagged for the handbrake. With 1000 N and 2000 N
    // at a step of 0.02 s, such a wheel gets 60 N s and the others 20 N s.
    void ApplyBrakes() {
        if (!vehicle) return;
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            float force = brake + (wheels[i].handbrake ? handbrake : 0.0f);
            // Bullet takes the brake as the largest rolling-friction impulse of one step.
            vehicle->setBrake(std::max(0.0f, force) * step, static_cast<int>(i));
        }
    }
};

RaycastVehicle::RaycastVehicle(PhysicsWorld& world, BodyId chassis, const VehicleDesc& desc)
    : impl_(std::make_unique<Impl>()) {
    PhysicsWorld::Impl& w = world.Internals();
    PhysicsWorld::Impl::Body* body = w.FindBody(chassis);
    // Without a rigid chassis the object stays an empty shell, and Attached() reports false.
    if (!body || !body->rigid) return;
    Impl& m = *impl_;
    m.world = &w;
    m.chassis = chassis;
    m.step = w.desc.fixedStep;
    m.wheels = desc.wheels;
    m.driven = static_cast<int>(std::count_if(m.wheels.begin(), m.wheels.end(), [](const WheelDesc& wheel) { return wheel.drive; }));
    m.raycaster = std::make_unique<WheelRaycaster>(w.world.get(), body->rigid.get());
    btRaycastVehicle::btVehicleTuning tuning;
    m.vehicle = std::make_unique<btRaycastVehicle>(tuning, body->rigid.get(), m.raycaster.get());
    // Right is X, up is Y and forward is Z; ForwardSpeed relies on the same choice when it reads
    // column 2.
    m.vehicle->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);
    for (const WheelDesc& wd : m.wheels) {
        // A Bullet body has its origin at the centre of mass, so the mount is shifted from the
        // car's frame. A mount at height 0.65 with the centre of mass at 0.4 ends up at 0.25.
        glm::vec3 mount = wd.position - body->desc.centreOfMass;
        // Finite is asked first because std::max(NaN, 0.01f) would return the NaN.
        float radius = Finite(wd.radius) ? std::max(wd.radius, 0.01f) : 0.35f;
        float rest = Finite(wd.suspensionRestLength) ? std::max(wd.suspensionRestLength, 0.0f) : 0.3f;
        btWheelInfo& info = m.vehicle->addWheel(ToBt(mount), down, axle, rest, radius, tuning, wd.steer);
        // `info` refers into Bullet's wheel array, which may move at the next addWheel, so it must
        // not be kept beyond this pass.
        info.m_suspensionStiffness = wd.suspensionStiffness;
        info.m_wheelsDampingCompression = wd.dampingCompression;
        info.m_wheelsDampingRelaxation = wd.dampingRelaxation;
        // Bullet wants this one in centimetres: 0.25 m becomes 25.
        info.m_maxSuspensionTravelCm = std::max(wd.maxSuspensionTravel, 0.0f) * 100.0f;
        info.m_maxSuspensionForce = wd.maxSuspensionForce;
        info.m_frictionSlip = wd.frictionSlip;
        info.m_rollInfluence = wd.rollInfluence;
    }
    // Setting a wheel's engine force does not wake a body, so a chassis that fell asleep would
    // ignore the throttle.
    body->rigid->forceActivationState(DISABLE_DEACTIVATION);
    body->desc.neverSleep = true;
    w.world->addAction(m.vehicle.get());
    w.vehicles.push_back(impl_.get());
    m.ApplyBrakes();
}

RaycastVehicle::~RaycastVehicle() {
    // The world is null if construction stopped early or Detach has already run; there is no list
    // to clean up then.
    if (impl_->world) {
        auto& list = impl_->world->vehicles;
        list.erase(std::remove(list.begin(), list.end(), impl_.get()), list.end());
        impl_->Detach();
    }
}

bool RaycastVehicle::Attached() const { return impl_->vehicle != nullptr; }
BodyId RaycastVehicle::Chassis() const { return impl_->vehicle ? impl_->chassis : 0; }
std::size_t RaycastVehicle::WheelCount() const { return impl_->vehicle ? impl_->wheels.size() : 0; }

// `newtons` is the total for the car, shared evenly: 6000 N over two driven wheels is 3000 N each.
// Without a vehicle the value is not remembered.
void RaycastVehicle::SetEngineForce(float newtons) {
    Impl& m = *impl_;
    if (!m.vehicle || !Finite(newtons) || Same(newtons, m.engineForce)) return;
    m.engineForce = newtons;
    const int driven = m.driven;
    for (std::size_t i = 0; i < m.wheels.size(); ++i) {
        float f = (m.wheels[i].drive && driven > 0) ? newtons / static_cast<float>(driven) : 0.0f;
        m.vehicle->applyEngineForce(f, static_cast<int>(i));
    }
}

// The wheels' brakes and engine forces change only here, so a force equal to the one applied
// needs no new pass (controllers set them all every step).
void RaycastVehicle::SetBrake(float newtons) {
    // Unlike the engine force, the value is stored even without a vehicle; ApplyBrakes then
    // returns early.
    if (!Finite(newtons) || Same(newtons, impl_->brake)) return;
    impl_->brake = newtons;
    impl_->ApplyBrakes();
}

void RaycastVehicle::SetHandbrake(float newtons) {
    if (!Finite(newtons) || Same(newtons, impl_->handbrake)) return;
    impl_->handbrake = newtons;
    impl_->ApplyBrakes();
}

// All steered wheels get the same angle, with no difference between inner and outer wheel; 30
// degrees is passed on as about 0.524 rad.
void RaycastVehicle::SetSteering(float degrees) {
    Impl& m = *impl_;
    if (!m.vehicle || !Finite(degrees)) return;
    float rad = glm::radians(degrees);
    for (std::size_t i = 0; i < m.wheels.size(); ++i)
        m.vehicle->setSteeringValue(m.wheels[i].steer ? rad : 0.0f, static_cast<int>(i));
}

float RaycastVehicle::SteeringDegrees(std::size_t wheel) const {
    const Impl& m = *impl_;
    if (!m.vehicle || wheel >= m.wheels.size()) return 0.0f;
    return glm::degrees(m.vehicle->getSteeringValue(static_cast<int>(wheel)));
}

// Projects the velocity on the chassis' Z axis in world space, so reversing is negative and a pure
// sideways slide is 0. A car facing +Z and moving at (3, 0, 4) reads 4 m/s.
float RaycastVehicle::ForwardSpeed() const {
    const Impl& m = *impl_;
    if (!m.vehicle) return 0.0f;
    const btRigidBody* rb = m.vehicle->getRigidBody();
    btVector3 forward = rb->getWorldTransform().getBasis().getColumn(2);
    return rb->getLinearVelocity().dot(forward);
}

bool RaycastVehicle::WheelInContact(std::size_t wheel) const {
    const Impl& m = *impl_;
    if (!m.vehicle || wheel >= m.wheels.size()) return false;
    return m.vehicle->getWheelInfo(static_cast<int>(wheel)).m_raycastInfo.m_isInContact;
}

float RaycastVehicle::WheelSlip(std::size_t wheel) const {
    const Impl& m = *impl_;
    if (!m.vehicle || wheel >= m.wheels.size()) return 0.0f;
    const btWheelInfo& info = m.vehicle->getWheelInfo(static_cast<int>(wheel));
    // A wheel in the air has nothing to slide on and reads as no slip.
    if (!info.m_raycastInfo.m_isInContact) return 0.0f;
    // Bullet scales a sliding wheel's impulse by grip over demand (1 while it grips).
    const float grip = info.m_skidInfo;
    // A factor of 0.3 left by Bullet reads as a slip of 0.7.
    return Finite(grip) ? std::clamp(1.0f - grip, 0.0f, 1.0f) : 0.0f;
}

namespace {
// Bullet's wheel transform update also clears the wheel's ground contact until the next step;
// placing the drawn wheels must not make the car read as airborne.
btTransform WheelTransform(btRaycastVehicle& vehicle, int wheel) {
    btWheelInfo& info = vehicle.getWheelInfo(wheel);
    const bool contact = info.m_raycastInfo.m_isInContact;
    // False selects the chassis' simulated transform, not the interpolated one of its motion
    // state.
    vehicle.updateWheelTransform(wheel, false);
    info.m_raycastInfo.m_isInContact = contact;
    return info.m_worldTransform;
}
} // namespace

// Computes the wheel's place afresh from the present chassis pose. Although const, it writes to
// Bullet's wheel data through WheelTransform.
glm::vec3 RaycastVehicle::WheelPosition(std::size_t wheel) const {
    const Impl& m = *impl_;
    if (!m.vehicle || wheel >= m.wheels.size()) return glm::vec3(0.0f);
    return FromBt(WheelTransform(*m.vehicle, static_cast<int>(wheel)).getOrigin());
}

glm::quat RaycastVehicle::WheelRotation(std::size_t wheel) const {
    const Impl& m = *impl_;
    if (!m.vehicle || wheel >= m.wheels.size()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return FromBt(WheelTransform(*m.vehicle, static_cast<int>(wheel)).getRotation());
}

// Puts the springs back to rest length and stops the wheels' spin, for instance after the car has
// been moved. The contact flags are not preserved here, so the wheels read as airborne until the
// next step.
void RaycastVehicle::ResetSuspension() {
    Impl& m = *impl_;
    if (!m.vehicle) return;
    m.vehicle->resetSuspension();
    for (int i = 0; i < m.vehicle->getNumWheels(); ++i) {
        btWheelInfo& w = m.vehicle->getWheelInfo(i);
        w.m_deltaRotation = 0;
        m.vehicle->updateWheelTransform(i, false);
    }
}

} // namespace dt
