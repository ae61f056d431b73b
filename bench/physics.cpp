// Physics with many vehicles: one fixed step of a city-sized ground with 500 static boxes and
// AI cars driving a loop (per step and per car), 10,000 downward ray casts, and the same city
// built straight on Bullet in this binary, stepped beside the engine so the ratio shows what the
// engine adds. A whole level frame (cars, loose props, spinning pick-up triggers) is paired the
// same way with the bare physics of the same bodies, whose pick-up ghosts spin and bob as well.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/stock/DrivingRules.h"
#include "engine/stock/RouteCurve.h"
#include "engine/stock/RouteProgress.h"
#include "engine/vehicle/VehicleController.h"

namespace {

using namespace dt;

std::string Vec(float x, float y, float z) {
    return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "]";
}

// A rounded square loop of 800 m sides around a block of 500 boxes (25 x 20, 24 m apart).
struct Place { float x, z, yaw; };

// Where car i of the city starts: spread along the four sides, each facing along its side.
Place CarStart(int i) {
    const int side = i % 4;
    const float along = 60.0f + 160.0f * static_cast<float>(i / 4 % 5);
    const float lane = static_cast<float>(i / 20) * 4.0f;
    if (side == 0) return {lane, along, 0};
    if (side == 1) return {along, 800 - lane, 90};
    if (side == 2) return {800 - lane, 800 - along, 180};
    return {800 - along, lane, 270};
}
// The loop's 32 points, eight along each side from corner (0,0) through (0,800), (800,800), (800,0).
std::vector<glm::vec3> LoopPoints() {
    std::vector<glm::vec3> out;
    const float corner[4][2] = {{0, 0}, {0, 800}, {800, 800}, {800, 0}};
    for (int c = 0; c < 4; ++c) {
        const float x = corner[c][0], z = corner[c][1];
        const float nx = corner[(c + 1) % 4][0], nz = corner[(c + 1) % 4][1];
        for (int k = 0; k < 8; ++k) {
            const float t = static_cast<float>(k) / 8.0f;
            out.push_back({x + (nx - x) * t, 0, z + (nz - z) * t});
        }
    }
    return out;
}
glm::vec3 BoxPosition(int i) { return {100.0f + 24.0f * static_cast<float>(i % 25), 2, 100.0f + 24.0f * static_cast<float>(i / 25)}; }
// Loose props stand beside the roads, far enough out that cars swinging wide round a corner do
// not stop for them and jam the loop; pick-ups hover over the middle of each road.
glm::vec3 PropPosition(int i) {
    const float along = 20.0f + 31.0f * static_cast<float>(i / 4);
    const glm::vec3 p[4] = {{-16, 0.5f, along}, {along, 0.5f, 816}, {816, 0.5f, 800 - along}, {800 - along, 0.5f, -16}};
    return p[i % 4];
}
glm::vec3 PickUpPosition(int i) {
    const float along = 5.0f + 10.5f * static_cast<float>(i / 4);
    const glm::vec3 p[4] = {{2, 1.5f, along}, {along, 1.5f, 798}, {798, 1.5f, 800 - along}, {800 - along, 1.5f, 2}};
    return p[i % 4];
}

std::string CityJson(int cars, int props = 0, int pickUps = 0) {
    std::string objects = R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})";
    for (int i = 0; i < 500; ++i) {
        const glm::vec3 b = BoxPosition(i);
        objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": )" + Vec(b.x, b.y, b.z) +
                   R"(, "components": [{"type": "BoxCollider", "size": [8, 4, 8]}]})";
    }
    std::string points;
    const std::vector<glm::vec3> loop = LoopPoints();
    for (std::size_t k = 0; k < loop.size(); ++k)
        points += std::string(k ? "," : "") + R"({"name": "P)" + std::to_string(k) + R"(", "position": )" +
                  Vec(loop[k].x, loop[k].y, loop[k].z) + "}";
    objects += R"(, {"name": "Loop", "components": [{"type": "WaypointCircuit"}], "children": [)" + points + "]}";
    objects += R"(, {"name": "AICars", "children": [)";
    for (int i = 0; i < cars; ++i) {
        const auto [x, z, yaw] = CarStart(i);
        objects += std::string(i ? "," : "") + R"({"name": "AI)" + std::to_string(i) + R"(", "tag": "AICars", "position": )" +
                   Vec(x, 0, z) + R"(, "rotation": )" + Vec(0, yaw, 0) + R"(, "components": [
          {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.8, 4.2]},
          {"type": "VehicleController", "centreOfMass": [0, 0.4, 0], "topSpeed": 20, "wheels": [
            {"position": [-0.8, 0.35, 1.35], "steer": true}, {"position": [0.8, 0.35, 1.35], "steer": true},
            {"position": [-0.8, 0.35, -1.35], "drive": true}, {"position": [0.8, 0.35, -1.35], "drive": true}]},
          {"type": "WaypointFollower", "circuit": "@Loop:WaypointCircuit"}, {"type": "CarAI"}]})";
    }
    objects += "]}";
    for (int i = 0; i < props; ++i) {
        const glm::vec3 p = PropPosition(i);
        objects += R"(, {"name": "Prop)" + std::to_string(i) + R"(", "position": )" + Vec(p.x, p.y, p.z) +
                   R"(, "components": [{"type": "Rigidbody", "mass": 20}, {"type": "BoxCollider", "size": [1, 1, 1]}]})";
    }
    for (int i = 0; i < pickUps; ++i) {
        const glm::vec3 p = PickUpPosition(i);
        objects += R"(, {"name": "Item)" + std::to_string(i) + R"(", "position": )" + Vec(p.x, p.y, p.z) +
                   R"(, "components": [{"type": "SphereCollider", "radius": 0.6, "isTrigger": true}, {"type": "BenchBobber"}]})";
    }
    return R"({"format": 1, "objects": [)" + objects + "]}";
}

// A pick-up's animation: spins about its up axis and bobs between two heights, as the game's
// pick-ups do every frame.
class BenchBobber : public Behaviour {
public:
    float low = 1.2f, high = 1.8f, dir = 1.0f;
    static void Describe(TypeBuilder<BenchBobber>&) {}
    void Update() override {
        Transform& t = GetTransform();
        t.Rotate(Vector3(0, 1, 0), Time::DeltaTime() * 100.0f, Space::Self);
        Vector3 p = t.LocalPosition();
        p.y += dir * Time::DeltaTime();
        if (p.y > high) dir = -1.0f;
        if (p.y < low) dir = 1.0f;
        t.SetLocalPosition(p);
    }
};
DT_REGISTER_COMPONENT(BenchBobber)

std::unique_ptr<Engine> BuildCity(int cars, int props = 0, int pickUps = 0) {

    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    std::vector<DataError> errors;
    SceneLoader::BuildScene(*engine, Json::parse(CityJson(cars, props, pickUps)), "bench-city.json", errors);
    if (!errors.empty()) std::fprintf(stderr, "%s\n", errors.front().ToString().c_str());
    engine->RunFrames(100, 0.02f);   // settle and get going
    return engine;
}

// The whole fixed step as the engine runs it: the AI's FixedUpdate, then the physics step.
void BM_CityFrame50Cars(benchmark::State& state) {
    auto engine = BuildCity(50);
    for (auto _ : state) engine->Frame(0.02f);
    // Shows that the cars were really driving while measured.
    float sum = 0.0f;
    for (SceneObject* car : engine->FindWithTag("AICars"))
        if (auto* vc = car->GetComponent<VehicleController>()) sum += vc->ForwardSpeed();
    state.counters["mean_speed"] = sum / 50.0f;
    state.counters["per_car"] = benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CityFrame50Cars)->Unit(benchmark::kMicrosecond);

// The physics step alone (sync, 50 raycast vehicles, 500 static boxes, reports).
void BM_PhysicsStep50Cars(benchmark::State& state) {
    auto engine = BuildCity(50);
    PhysicsSystem& physics = PhysicsSystem::Of(*engine);
    for (auto _ : state) physics.Step();
    state.counters["per_car"] = benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep50Cars)->Unit(benchmark::kMicrosecond);

// The nearest hit of a ray that passes through the car casting it.
struct SelfSkippingRay : btCollisionWorld::ClosestRayResultCallback {
    SelfSkippingRay(const btVector3& f, const btVector3& t, const btCollisionObject* s) : ClosestRayResultCallback(f, t), self(s) {
        m_collisionFilterMask = 1 | 2 | 4;   // bodies and statics, not pick-ups
    }
    const btCollisionObject* self;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
    }
};

// Wheel rays that skip the car itself; a static hit stands for one fixed ground body.
class SelfSkippingRaycaster : public btVehicleRaycaster {
public:
    SelfSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        SelfSkippingRay cb(from, to, self_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        if (const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject)) return const_cast<btRigidBody*>(body);
        return &ground_;
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject* self_;
    btEmptyShape groundShape_;
    btRigidBody ground_{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape_)};
};

// The same city straight on Bullet: ground plane, 500 static boxes asleep, raycast vehicles of
// the same build (1200 kg, centre of mass 0.4 m up, four wheels) driven round the same loop by the
// same driving as the engine's cars (the route curve, the progress along it and the AI's rules,
// with one obstacle ray a car), their controls turned into wheel forces as the vehicle controller
// does: the same work, without the engine's scene, components and physics system around it.
class BareCity {
public:
    BareCity(int cars, int props, int pickUps) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback_);
        AddStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), {0, 0, 0});
        for (int i = 0; i < 500; ++i) AddStatic(std::make_unique<btBoxShape>(btVector3(4, 2, 4)), BoxPosition(i));
        for (int i = 0; i < cars; ++i) AddCar(CarStart(i));
        for (int i = 0; i < props; ++i) AddProp(PropPosition(i));
        for (int i = 0; i < pickUps; ++i) AddPickUp(PickUpPosition(i));
        for (int i = 0; i < 100; ++i) Step();
    }
    ~BareCity() {
        for (auto& c : cars_) world_.removeAction(c.vehicle.get());
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }

    void Step() {
        for (Car& c : cars_) Drive(c);
        world_.stepSimulation(0.02f, 0);
        for (auto& g : ghosts_) benchmark::DoNotOptimize(g->getNumOverlappingObjects());
        // The pick-ups spin and bob as BenchBobber moves the engine's (the frame's Update).
        for (Bobber& b : bobbers_) {
            btTransform pose = b.ghost->getWorldTransform();
            pose.setRotation(pose.getRotation() * btQuaternion(btVector3(0, 1, 0), glm::radians(0.02f * 100.0f)));
            btVector3 p = pose.getOrigin();
            p.setY(p.y() + b.dir * 0.02f);
            if (p.y() > 1.8f) b.dir = -1.0f;
            if (p.y() < 1.2f) b.dir = 1.0f;
            pose.setOrigin(p);
            b.ghost->setWorldTransform(pose);
            world_.updateSingleAabb(b.ghost);
        }
    }
    float MeanSpeed() const {
        float sum = 0;
        for (const Car& c : cars_) sum += c.vehicle->getCurrentSpeedKmHour() / 3.6f;
        return cars_.empty() ? 0.0f : sum / static_cast<float>(cars_.size());
    }

private:
    struct Car {
        std::unique_ptr<btRaycastVehicle> vehicle;
        std::unique_ptr<btVehicleRaycaster> raycaster;
        RouteProgress progress;
    };

    void AddStatic(std::unique_ptr<btCollisionShape> shape, glm::vec3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        world_.addCollisionObject(o.get(), 2, 1 | 16);
        o->forceActivationState(ISLAND_SLEEPING);
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(o));
    }
    btRigidBody* AddBody(btCollisionShape* shape, float mass, const btTransform& pose) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        b->setWorldTransform(pose);
        world_.addRigidBody(b.get(), 1, 31);
        bodies_.push_back(std::move(b));
        return bodies_.back().get();
    }
    void AddCar(Place at) {
        auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.4f, 2.1f));
        auto compound = std::make_unique<btCompoundShape>(false);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)), box.get());
        const btQuaternion yaw(btVector3(0, 1, 0), glm::radians(at.yaw));
        btRigidBody* chassis = AddBody(compound.get(), 1200, btTransform(yaw, btVector3(at.x, 0.4f, at.z)));
        chassis->forceActivationState(DISABLE_DEACTIVATION);
        shapes_.push_back(std::move(box));
        shapes_.push_back(std::move(compound));
        Car car;
        car.raycaster = std::make_unique<SelfSkippingRaycaster>(world_, chassis);
        btRaycastVehicle::btVehicleTuning tuning;
        car.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, car.raycaster.get());
        car.vehicle->setCoordinateSystem(0, 1, 2);
        const float wx[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, wz[4] = {1.35f, 1.35f, -1.35f, -1.35f};
        for (int w = 0; w < 4; ++w) {
            btWheelInfo& info = car.vehicle->addWheel(btVector3(wx[w], 0.35f + 0.3f - 0.4f, wz[w]), btVector3(0, -1, 0),
                                                      btVector3(-1, 0, 0), 0.3f, 0.35f, tuning, w < 2);
            info.m_suspensionStiffness = 30;
            info.m_wheelsDampingRelaxation = 3;
            info.m_wheelsDampingCompression = 2.1f;
            info.m_maxSuspensionTravelCm = 25;
            info.m_frictionSlip = 2;
            info.m_rollInfluence = 0.1f;
        }
        world_.addAction(car.vehicle.get());
        // Picks the route up at its point nearest the car, as the waypoint follower starts.
        const glm::vec3 origin(at.x, 0, at.z);
        car.progress.distance = route_.NearestDistance(origin, true);
        car.progress.Advance(route_, true, origin, 0.0f, lookAhead_);
        cars_.push_back(std::move(car));
    }
    void AddProp(glm::vec3 at) {
        auto box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        AddBody(box.get(), 20, btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        shapes_.push_back(std::move(box));
    }
    void AddPickUp(glm::vec3 at) {
        auto sphere = std::make_unique<btSphereShape>(0.6f);
        auto g = std::make_unique<btPairCachingGhostObject>();
        g->setCollisionShape(sphere.get());
        g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        world_.addCollisionObject(g.get(), 8, 1 | 4);
        shapes_.push_back(std::move(sphere));
        ghosts_.push_back(g.get());
        bobbers_.push_back({g.get()});
        objects_.push_back(std::move(g));
    }
    static glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
    void Drive(Car& c) {
        const btRigidBody& chassis = *c.vehicle->getRigidBody();
        const btTransform& pose = chassis.getWorldTransform();
        const btMatrix3x3& axes = pose.getBasis();
        const glm::vec3 up = Glm(axes.getColumn(1)), forward = Glm(axes.getColumn(2));
        const glm::vec3 origin = Glm(pose.getOrigin()) - up * 0.4f;   // the car's origin, below its centre of mass
        const glm::vec3 velocity = Glm(chassis.getLinearVelocity());
        c.progress.Advance(route_, true, origin, glm::length(velocity), lookAhead_);
        float aim = rules_.CruiseSpeed(kTopSpeed, forward, c.progress.speedDirection);
        const DrivingRules::Sensor sensor = rules_.ObstacleSensor(origin, up, forward, c.progress.speedPoint);
        const glm::vec3 end = sensor.origin + sensor.direction * sensor.reach;
        SelfSkippingRay ray({sensor.origin.x, sensor.origin.y, sensor.origin.z}, {end.x, end.y, end.z}, &chassis);
        world_.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        if (ray.hasHit() && ray.m_hitNormalWorld.normalized().y() < 0.7f)
            aim = rules_.SlowForObstacle(aim, ray.m_closestHitFraction * sensor.reach);
        const float v = glm::dot(velocity, forward);
        btQuaternion q;
        axes.getRotation(q);
        const DrivingRules::Controls controls = rules_.Respond(aim, v, origin, glm::quat(q.w(), q.x(), q.y(), q.z()), c.progress.targetPoint);
        // The vehicle controller's defaults: 6000 N of drive up to top speed, 9000 N of brake,
        // 150 N of rolling resistance while coasting, 30 degrees of lock at any speed.
        const float drive = controls.throttle > 0.0f && v < kTopSpeed ? controls.throttle * 6000.0f : 0.0f;
        float brake = controls.brake * 9000.0f;
        if (drive == 0.0f && brake == 0.0f) brake = 150.0f;
        for (int w = 0; w < 4; ++w) {
            c.vehicle->applyEngineForce(w >= 2 ? drive / 2 : 0.0f, w);
            c.vehicle->setBrake(brake * 0.02f, w);
            if (w < 2) c.vehicle->setSteeringValue(glm::radians(controls.steer * 30.0f), w);
        }
    }

    static constexpr float kTopSpeed = 20.0f;
    const RouteCurve route_{LoopPoints()};
    const RouteLookAhead lookAhead_{};
    const DrivingRules rules_{};
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btGhostPairCallback ghostCallback_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<Car> cars_;
    std::vector<btPairCachingGhostObject*> ghosts_;
    struct Bobber {
        btPairCachingGhostObject* ghost;
        float dir = 1.0f;
    };
    std::vector<Bobber> bobbers_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One engine frame (one fixed step: AI, physics, Update) beside one bare step, alternately, so
// both see the same machine load; the time shown is the engine's.
void PairedCity(benchmark::State& state, int cars, int props, int pickUps) {
    auto engine = BuildCity(cars, props, pickUps);
    BareCity bare(cars, props, pickUps);
    double engineSum = 0, bareSum = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        // Alternate which goes first, so neither always finds the other's data warm in the cache.
        double e = 0, b = 0;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            if ((k == 0) == engineFirst) {
                engine->Frame(0.02f);
                e = Seconds(t0);
            } else {
                bare.Step();
                b = Seconds(t0);
            }
        }
        engineFirst = !engineFirst;
        engineSum += e;
        bareSum += b;
        state.SetIterationTime(e);
    }
    float sum = 0.0f;
    for (SceneObject* car : engine->FindWithTag("AICars"))
        if (auto* vc = car->GetComponent<VehicleController>()) sum += vc->ForwardSpeed();
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = bareSum / n * 1e6;
    state.counters["ratio"] = engineSum / bareSum;
    state.counters["speed"] = cars ? sum / static_cast<float>(cars) : 0.0f;
    state.counters["bare_speed"] = bare.MeanSpeed();
    if (cars) state.counters["us_per_car"] = engineSum / n * 1e6 / cars;
}

void BM_CityVsBullet(benchmark::State& state) { PairedCity(state, static_cast<int>(state.range(0)), 0, 0); }
BENCHMARK(BM_CityVsBullet)->Arg(0)->Arg(10)->Arg(30)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole level frame: 30 AI cars, 100 loose props, 300 spinning pick-ups.
void BM_LevelFrameVsBullet(benchmark::State& state) { PairedCity(state, 30, 100, 300); }
BENCHMARK(BM_LevelFrameVsBullet)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Raycast10000Down(benchmark::State& state) {
    auto engine = BuildCity(0);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < 10000; ++i) {
            const float x = static_cast<float>(i % 100) * 8.5f;
            const float z = static_cast<float>(i / 100) * 8.5f;
            if (Physics::Raycast({x, 50, z}, {0, -1, 0}, 100.0f)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Raycast10000Down)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
